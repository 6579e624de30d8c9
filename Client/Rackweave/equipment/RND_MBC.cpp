/*
 * Builds a two-sided panel whose knobs and switches come from a row table, while its lamp rows and
 * strip meters are separate members. The transformer switch governs Silk: a click reaches
 * buttonClicked, followTransformer enables or disables Silk and asks for a repaint, and
 * paintOverChildren lays a cover over Silk while the transformer is out. The constructor runs that
 * same path once to set the starting state. On each update the lamp rows take bit masks and the
 * strip meters take levels, each under its own meter index.
 */
#include "RND_MBC.h"

#include "MeterRules.h"
#include "PanelImages.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;
const char* const greenButton = "RND_MBC/button_green_2f.png";
const char* const blackKnob = "RND_MBC/knob_black_90f.png";
const char* const redKnob = "RND_MBC/knob_red_90f.png";
const char* const whiteKnob = "RND_MBC/knob_white_90f.png";
const char* const meterStrip = "RND_MBC/meter_bottom_9f.png";

// Creation order. The right side's controls go in after the meters.
const std::vector<PanelSheetRow> sheetRows = {
    // kind                control meter picture                          frames x    y
    { R::switchCustom,     0,      -1,   greenButton,                     0,     90,  63 },    // SC HPF Left
    { R::sliderContinuous, 1,      -1,   blackKnob,                       90,    82,  122 },   // freqLeft
    { R::sliderContinuous, 2,      -1,   redKnob,                         90,    162, 123 },   // gainLeft
    { R::sliderContinuous, 3,      -1,   blackKnob,                       90,    246, 124 },   // thresholdLeft
    { R::sliderContinuous, 4,      -1,   whiteKnob,                       90,    332, 123 },   // releaseLeft
    { R::switchCustom,     5,      -1,   greenButton,                     0,     422, 27 },    // Limiter
    { R::switchCustom,     6,      -1,   "RND_MBC/button_yellow_2f.png",  0,     422, 75 },    // Transformer
    { R::switchCustom,     7,      -1,   "RND_MBC/button_red_2f.png",     0,     492, 27 },    // Link
    { R::switchDiscrete,   8,      -1,   "RND_MBC/button_red_blue_3f.png", 3,    492, 75 },    // Silk
    { R::sliderContinuous, 9,      -1,   whiteKnob,                       90,    486, 125 },   // Texture
    { R::switchCustom,     10,     -1,   greenButton,                     0,     578, 63 },    // SC HPF Right
    { R::sliderContinuous, 11,     -1,   blackKnob,                       90,    570, 122 },   // freqRight
    { R::sliderContinuous, 12,     -1,   redKnob,                         90,    650, 123 },   // gainRight
    { R::sliderContinuous, 13,     -1,   blackKnob,                       90,    734, 124 },   // thresholdRight
    { R::sliderContinuous, 14,     -1,   whiteKnob,                       90,    820, 123 },   // releaseRight
};

// The two lists together name each row of sheetRows once. They are split so that the lamp rows and
// meters can be added in between.
const std::vector<int> leftAndSharedControls = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
const std::vector<int> rightControls = { 10, 11, 12, 13, 14 };

// The shared controls (5 to 9) are in no pair.
const std::vector<PanelLinkRow> linkRows = {
    { L::button, 0, 10 },
    { L::slider, 1, 11 },
    { L::slider, 2, 12 },
    { L::slider, 3, 13 },
    { L::slider, 4, 14 },
};

// Ten green, ten yellow and two red lamps, lamp 0 at the left.
juce::StringArray lampPictures()
{
    juce::StringArray pictures;
    for (int i = 0; i < 22; ++i)
        pictures.add (i < 10 ? "RND_MBC/led_green.png" : i < 20 ? "RND_MBC/led_yellow.png" : "RND_MBC/led_red.png");
    return pictures;
}

const juce::Rectangle<int> leftRowBounds { 73, 26, 277, 15 };
const juce::Rectangle<int> rightRowBounds { 560, 26, 277, 15 };
// Only positions are fixed here; the meters' size comes from their picture.
const juce::Point<int> leftMeterPosition { 245, 47 };
const juce::Point<int> rightMeterPosition { 733, 47 };
}

// Must match the Silk row in sheetRows, also 492, 75, or the cover would be painted beside the
// switch.
const juce::Point<int> RND_MBC::silkPosition { 492, 75 };

RND_MBC::RND_MBC (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "RND_MBC/mbc_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows),
      silkCover (PanelImages::load ("RND_MBC/button_off.png")),
      leftRow (0, lampPictures()),
      rightRow (2, lampPictures()),
      leftMeter (1, meterStrip, 9),
      rightMeter (3, meterStrip, 9)
{
    sheet.addTo (*this, leftAndSharedControls);
    addAndMakeVisible (leftRow);
    addAndMakeVisible (rightRow);
    addAndMakeVisible (leftMeter);
    addAndMakeVisible (rightMeter);
    sheet.addTo (*this, rightControls);
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
    // Silk starts enabled exactly when the transformer is in. The meters stay
    // dark until the unit first reports.
    buttonClicked (&transformer());
    // A new listener is not told the present state, which is why the handler was called directly
    // first. From here on real clicks bring it in.
    transformer().addListener (this);
}

RND_MBC::~RND_MBC()
{
    // Both removals need the widgets in sheet, which are destroyed only after this body.
    transformer().removeListener (this);
    removeLinkListeners();
}

juce::Button& RND_MBC::transformer() const
{
    // Goes from control index to widget number, so the row may move within sheetRows without a
    // change here.
    return sheet.get<juce::Button> ((size_t) sheet.widgetForControl (transformerSwitch));
}

juce::Component& RND_MBC::silk() const
{
    // Returned as a plain component, since enabling and disabling is all that is asked of it.
    return sheet.component ((size_t) sheet.widgetForControl (silkSwitch));
}

void RND_MBC::followTransformer()
{
    // A disabled Silk keeps its value; only its clicks are blocked.
    silk().setEnabled (transformer().getToggleState());
    // The cover is part of this panel's painting and not a child component, so the panel itself
    // has to be redrawn for it to appear or go.
    repaint();
}

void RND_MBC::buttonClicked (juce::Button* button)
{
    if (button == &transformer())
        followTransformer();
    // Each click is passed on, the transformer's too, after Silk has been brought up to date.
    EquipComp::buttonClicked (button);
}

void RND_MBC::paintOverChildren (juce::Graphics& g)
{
    // This runs after the children have been painted, so the cover lands on top of Silk. With the
    // transformer in, or with no valid picture, Silk stays visible as drawn.
    if (transformer().getToggleState() || ! silkCover.isValid())
        return;
    // Image drawing uses the context's current opacity, so it is set to full first.
    g.setOpacity (1.0f);
    g.drawImageAt (silkCover, silkPosition.x, silkPosition.y);
}

void RND_MBC::resized()
{
    sheet.place();
    leftRow.setBounds (leftRowBounds);
    rightRow.setBounds (rightRowBounds);
    // Each meter gets exactly the size of one frame, so the strip is not stretched.
    for (auto [meter, position] : { std::pair { &leftMeter, leftMeterPosition }, { &rightMeter, rightMeterPosition } })
        meter->setBounds (juce::Rectangle<int> (meter->getFrameWidth(), meter->getFrameHeight()).withPosition (position));
}

void RND_MBC::updateMeters()
{
    // Rows use meter indices 0 and 2, and take the mask whole, as they light their lamps from its
    // bits.
    for (auto* row : { &leftRow, &rightRow })
        row->setBits (meterMask (row->getMeterIndex()));
    // Strip meters use indices 1 and 3. The raw reading is converted with the meter's own frame
    // count, so a picture with another number of frames needs a change only in the constructor.
    for (auto* meter : { &leftMeter, &rightMeter })
        meter->setLevel (MeterRules::segmentMask (meterReading (meter->getMeterIndex()), meter->getNumFrames()));
}
