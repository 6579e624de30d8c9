#include "SSL_4000.h"

#include "Indicator.h"
#include "MeterReading.h"
#include "PanelImages.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

const char* const white = "SSL_4000/knob_white_90f.png";
const char* const black = "SSL_4000/knob_black_90f.png";
const char* const blue = "SSL_4000/knob_blue_90f.png";
const char* const green = "SSL_4000/knob_green_90f.png";
const char* const pink = "SSL_4000/knob_pink_90f.png";

// One control on each page: the left one bound to its left index, its twin on
// the right page to the right index, at the same place.
struct Twin
{
    int left, right;
    R::Kind kind;
    const char* picture;
    int frames;
    int x, y;
};

const Twin twins[] = {
    { 0, 1, R::sliderContinuous, white, 90, 865, 215 },                       // OutputLevel
    { 2, 3, R::switchCustom, "SSL_4000/button_flt.png", 0, 180, 260 },        // FLT DYN SC
    { 4, 5, R::sliderContinuous, black, 90, 96, 180 },                        // LF Gain
    { 6, 7, R::sliderContinuous, black, 90, 11, 239 },                        // LF Freq
    { 8, 9, R::sliderContinuous, blue, 90, 219, 180 },                        // LMF Q
    { 10, 11, R::sliderContinuous, blue, 90, 289, 242 },                      // LMF Freq
    { 12, 13, R::sliderContinuous, blue, 90, 366, 180 },                      // LMF Gain
    { 14, 15, R::sliderContinuous, green, 90, 467, 180 },                     // HMF Q
    { 16, 17, R::sliderContinuous, green, 90, 536, 244 },                     // HMF Freq
    { 18, 19, R::sliderContinuous, green, 90, 606, 180 },                     // HMF Gain
    { 20, 21, R::sliderContinuous, pink, 90, 686, 244 },                      // HF Freq
    { 22, 23, R::sliderContinuous, pink, 90, 759, 180 },                      // HF Gain
    { 24, 25, R::sliderContinuous, white, 90, 648, 16 },                      // HP Filter
    { 26, 27, R::sliderContinuous, white, 90, 710, 84 },                      // LP Filter
    { 28, 30, R::switchCustom, "SSL_4000/button_chin_2f.png", 0, 562, 91 },   // Ch In
    { 29, 31, R::switchCustom, "SSL_4000/button_chout_2f.png", 0, 592, 91 },  // Ch Out
    { 32, 33, R::sliderContinuous, green, 90, 488, 16 },                      // Exp Release
    { 34, 35, R::sliderContinuous, green, 90, 353, 16 },                      // Exp Range
    { 36, 37, R::sliderContinuous, green, 90, 420, 80 },                      // Exp Thresh
    { 38, 39, R::sliderContinuous, white, 90, 242, 16 },                      // Comp Release
    { 40, 41, R::sliderContinuous, white, 90, 175, 80 },                      // Comp Thresh
    { 42, 43, R::sliderContinuous, white, 90, 109, 16 },                      // Comp Ratio
    { 44, 45, R::sliderContinuous, white, 90, 7, 17 },                        // Input Gain
};
static_assert (std::size (twins) == SSL_4000::controlsPerSide);

const char* const lampRow = "SSL_4000/green_lights_6f.png";
const char* const redLampRow = "SSL_4000/yellow_red_lights_6f.png";
const char* const needle = "SSL_4000/meter_needle_90f.png";
const std::vector<PanelSheetRow> indicatorRows = {
    // kind          control meter picture     frames x    y
    { R::indicator, -1,     0,    lampRow,    6,     287, 95 },    // left
    { R::indicator, -1,     1,    redLampRow, 6,     287, 130 },
    { R::indicator, -1,     4,    needle,     90,    829, 50 },
    { R::indicator, -1,     2,    lampRow,    6,     287, 95 },    // right
    { R::indicator, -1,     3,    redLampRow, 6,     287, 130 },
    { R::indicator, -1,     5,    needle,     90,    829, 50 },
};

// Lamps are switches bound to the parameter of the switch they show.
const char* const yellow = "SSL_4000/yellow_light_2f.png";
const char* const greenLight = "SSL_4000/green_light_2f.png";
const std::vector<PanelSheetRow> lampRows = {
    { R::switchCustom, 2, -1, yellow, 0, 178, 295 },        // FLT DYN SC L
    { R::switchCustom, 28, -1, greenLight, 0, 559, 128 },   // Ch In L
    { R::switchCustom, 29, -1, yellow, 0, 589, 128 },       // Ch Out L
    { R::switchCustom, 3, -1, yellow, 0, 178, 295 },        // FLT DYN SC R
    { R::switchCustom, 30, -1, greenLight, 0, 559, 128 },   // Ch In R
    { R::switchCustom, 31, -1, yellow, 0, 589, 128 },       // Ch Out R
};

std::vector<PanelLinkRow> linkRows()
{
    std::vector<PanelLinkRow> links;
    for (const auto& t : twins)
        if (t.kind != R::switchCustom)
            links.push_back ({ L::slider, t.left, t.right });
    for (const auto& t : twins)
        if (t.kind == R::switchCustom)
            links.push_back ({ L::button, t.left, t.right });
    return links;
}

std::vector<int> range (int first, int count)
{
    std::vector<int> numbers;
    for (int i = first; i < first + count; ++i)
        numbers.push_back (i);
    return numbers;
}

// A lamp row lights as many lamps as the highest set bit of its mask says.
bool isLampRow (const PanelSheetRow& row)
{
    return row.frames == 6;
}
}

std::vector<PanelSheetRow> SSL_4000::sheetRows()
{
    std::vector<PanelSheetRow> rows;
    for (const auto& t : twins)
        rows.push_back ({ t.kind, t.left, -1, t.picture, t.frames, t.x, t.y });
    for (const auto& t : twins)
        rows.push_back ({ t.kind, t.right, -1, t.picture, t.frames, t.x, t.y });
    rows.insert (rows.end(), indicatorRows.begin(), indicatorRows.end());
    rows.insert (rows.end(), lampRows.begin(), lampRows.end());
    return rows;
}

void SSL_4000::BgPanel::paint (juce::Graphics& g)
{
    if (image != nullptr && image->isValid())
        g.drawImageAt (*image, 0, 0);
}

SSL_4000::SSL_4000 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "SSL_4000/dummy.jpg"),
      sheet (s.getParameterStore(), params, sheetRows())
{
    pageImage = PanelImages::load ("SSL_4000/ssl_4000_bg.jpg");
    leftPage.setPicture (&pageImage);
    rightPage.setPicture (&pageImage);

    sheet.addTo (leftPage, range (0, controlsPerSide));
    sheet.addTo (rightPage, range (controlsPerSide, controlsPerSide));
    sheet.addTo (leftPage, range (firstIndicator, 3));
    sheet.addTo (rightPage, range (firstIndicator + 3, 3));
    showReadings();

    // Lamps only show their switch: a click goes to whatever lies beneath.
    for (int i = firstLamp; i < firstLamp + 6; ++i)
        sheet.component ((size_t) i).setInterceptsMouseClicks (false, false);
    sheet.addTo (leftPage, range (firstLamp, 3));
    sheet.addTo (rightPage, range (firstLamp + 3, 3));

    const auto none = juce::Colours::transparentBlack;
    tabs.addTab ("LEFT", none, &leftPage, false);
    tabs.addTab ("RIGHT", none, &rightPage, false);
    addAndMakeVisible (tabs);

    tabs.setColour (juce::TabbedComponent::outlineColourId, none);
    auto& bar = tabs.getTabbedButtonBar();
    bar.setColour (juce::TabbedButtonBar::tabTextColourId, juce::Colour (0x99FFFFFFu));
    bar.setColour (juce::TabbedButtonBar::frontTextColourId, juce::Colour (0xFF90EE90u).brighter (0.4f));
    bar.setColour (juce::TabbedButtonBar::tabOutlineColourId, none);

    sheet.appendLinks (linkRows(), sliderLinks, buttonLinks);
    addLinkListeners();
}

SSL_4000::~SSL_4000()
{
    removeLinkListeners();
    leftPage.setPicture (nullptr);
    rightPage.setPicture (nullptr);
    pageImage = {};
}

int SSL_4000::getPanelWidth()
{
    return pageImage.isValid() ? pageImage.getWidth() : 0;
}

int SSL_4000::getPanelHeight()
{
    return tabs.getTabBarDepth() + (pageImage.isValid() ? pageImage.getHeight() : 0);
}

void SSL_4000::resized()
{
    tabs.setBounds (getLocalBounds());
    sheet.place();
}

void SSL_4000::showReadings()
{
    for (int i = firstIndicator; i < firstLamp; ++i)
    {
        const auto& w = sheet.widget ((size_t) i);
        auto& meter = static_cast<Indicator&> (*w.component);
        if (isLampRow (w.row))
            meter.setLevel (MeterReading::levelFromMask (meterMask (w.row.meter), w.row.frames));
        else
            meter.setLevel (meterLevel (w.row.meter));
    }
}

void SSL_4000::updateMeters()
{
    // Indicators repaint themselves when their frame changes.
    showReadings();
}
