/*
 * Runs a two-channel compressor panel in which image buttons operate parameters held by sheet
 * widgets. A click in buttonClicked moves a ratio, an iron switch or the hidden Channel Config
 * knob, and sliderValueChanged brings a changed config value back to the three config buttons.
 * refreshIronDependencies chooses the visible makeup controls from the iron switches. Widgets are
 * reached by row number, so the table, the channel offset and the meter numbers must change
 * together.
 */
#include "WESA_NG.h"

#include "Indicator.h"
#include "MeterRules.h"
#include "PanelImages.h"
#include "SliderDiscrete.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order. Each knob is followed by its value display, a second strip
// bound to the same parameter; the push buttons and the Channel Config
// buttons are the panel's own image buttons.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "WESA_NG/knob_large_90f.png", 90, 27, 24 },   // Threshold L
    { R::sliderContinuous, 0, -1, "WESA_NG/meter_white_17f.png", 17, 14, 13 },   // Threshold L display
    { R::sliderDiscrete, 1, -1, "WESA_NG/knob_small_8f.png", 8, 17, 127 },   // Attack L
    { R::sliderDiscrete, 1, -1, "WESA_NG/meter_green_8f.png", 8, 19, 128 },   // Attack L display
    { R::sliderContinuous, 2, -1, "WESA_NG/knob_small_90f.png", 90, 25, 227 },   // THD L
    { R::sliderContinuous, 2, -1, "WESA_NG/meter_white_17f.png", 17, 15, 219 },   // THD L display
    { R::sliderContinuous, 3, -1, "WESA_NG/knob_large_90f.png", 90, 119, 230 },   // Makeup L
    { R::sliderContinuous, 3, -1, "WESA_NG/meter_green_17f.png", 17, 106, 219 },   // Makeup L display
    { R::sliderContinuous, 4, -1, "WESA_NG/knob_large_90f.png", 90, 119, 230 },   // Iron Makeup L
    { R::sliderContinuous, 4, -1, "WESA_NG/meter_red_17f.png", 17, 106, 219 },   // Iron Makeup L display
    { R::sliderDiscrete, 5, -1, "WESA_NG/meter_ratio_5f.png", 5, 163, 139 },   // Ratio L display
    { R::switchCustom, 6, -1, "WESA_NG/iron_light_2f.png", 0, 192, 179 },   // Iron L
    { R::sliderDiscrete, 7, -1, "WESA_NG/knob_large_15f.png", 15, 211, 230 },   // Iron Pad L
    { R::sliderDiscrete, 7, -1, "WESA_NG/meter_red_15f.png", 15, 203, 222 },   // Iron Pad L display
    { R::sliderContinuous, 8, -1, "WESA_NG/knob_large_90f.png", 90, 302, 24 },   // Mix L
    { R::sliderContinuous, 8, -1, "WESA_NG/meter_white_17f.png", 17, 289, 13 },   // Mix L display
    { R::sliderDiscrete, 9, -1, "WESA_NG/knob_small_8f.png", 8, 293, 124 },   // Release L
    { R::sliderDiscrete, 9, -1, "WESA_NG/meter_green_8f.png", 8, 295, 125 },   // Release L display
    { R::sliderDiscrete, 10, -1, "WESA_NG/knob_7f.png", 7, 307, 239 },   // Sidechain L
    { R::sliderDiscrete, 10, -1, "WESA_NG/meter_green_7f.png", 7, 301, 232 },   // Sidechain L display
    { R::sliderDiscrete, 11, -1, "WESA_NG/bcomp_knob_3f.png", 3, 0, 0 },   // Channel Config, never shown
    { R::sliderContinuous, 12, -1, "WESA_NG/knob_large_90f.png", 90, 574, 24 },   // Threshold R
    { R::sliderContinuous, 12, -1, "WESA_NG/meter_white_17f.png", 17, 561, 13 },   // Threshold R display
    { R::sliderDiscrete, 13, -1, "WESA_NG/knob_small_8f.png", 8, 564, 127 },   // Attack R
    { R::sliderDiscrete, 13, -1, "WESA_NG/meter_green_8f.png", 8, 566, 128 },   // Attack R display
    { R::sliderContinuous, 14, -1, "WESA_NG/knob_small_90f.png", 90, 572, 227 },   // THD R
    { R::sliderContinuous, 14, -1, "WESA_NG/meter_white_17f.png", 17, 562, 219 },   // THD R display
    { R::sliderContinuous, 15, -1, "WESA_NG/knob_large_90f.png", 90, 665, 230 },   // Makeup R
    { R::sliderContinuous, 15, -1, "WESA_NG/meter_green_17f.png", 17, 652, 219 },   // Makeup R display
    { R::sliderContinuous, 16, -1, "WESA_NG/knob_large_90f.png", 90, 665, 230 },   // Iron Makeup R
    { R::sliderContinuous, 16, -1, "WESA_NG/meter_red_17f.png", 17, 652, 219 },   // Iron Makeup R display
    { R::sliderDiscrete, 17, -1, "WESA_NG/meter_ratio_5f.png", 5, 710, 139 },   // Ratio R display
    { R::switchCustom, 18, -1, "WESA_NG/iron_light_2f.png", 0, 739, 179 },   // Iron R
    { R::sliderDiscrete, 19, -1, "WESA_NG/knob_large_15f.png", 15, 758, 230 },   // Iron Pad R
    { R::sliderDiscrete, 19, -1, "WESA_NG/meter_red_15f.png", 15, 750, 222 },   // Iron Pad R display
    { R::sliderContinuous, 20, -1, "WESA_NG/knob_large_90f.png", 90, 850, 24 },   // Mix R
    { R::sliderContinuous, 20, -1, "WESA_NG/meter_white_17f.png", 17, 837, 13 },   // Mix R display
    { R::sliderDiscrete, 21, -1, "WESA_NG/knob_small_8f.png", 8, 840, 124 },   // Release R
    { R::sliderDiscrete, 21, -1, "WESA_NG/meter_green_8f.png", 8, 842, 125 },   // Release R display
    { R::sliderDiscrete, 22, -1, "WESA_NG/knob_7f.png", 7, 854, 239 },   // Sidechain R
    { R::sliderDiscrete, 22, -1, "WESA_NG/meter_green_7f.png", 7, 848, 233 },   // Sidechain R display
    { R::indicator, -1, 0, "WESA_NG/meter_level_11f.png", 11, 116, 30 },   // left level meter A
    { R::indicator, -1, 1, "WESA_NG/meter_comp_90f.png", 90, 145, 30 },   // left compression meter
    { R::indicator, -1, 2, "WESA_NG/meter_level_11f.png", 11, 270, 30 },   // left level meter B
    { R::indicator, -1, 3, "WESA_NG/meter_level_11f.png", 11, 663, 30 },   // right level meter A
    { R::indicator, -1, 4, "WESA_NG/meter_comp_90f.png", 90, 692, 30 },   // right compression meter
    { R::indicator, -1, 5, "WESA_NG/meter_level_11f.png", 11, 817, 30 },   // right level meter B
};

// Widget numbers of one channel's controls; the right channel's are rightOffset further on.
struct ChannelWidgets
{
    size_t makeup, makeupDisplay, ironMakeup, ironMakeupDisplay, ratio, iron, ironPad, ironPadDisplay;
};
// Row numbers in sheetRows, not control numbers: Makeup L is control 3 but sits in rows 6 and 7,
// because a knob and its display take a row each.
constexpr ChannelWidgets leftChannel { 6, 7, 8, 9, 10, 11, 12, 13 };
// Rows 0 to 19 are the left channel and row 20 is the Channel Config knob, so the right channel
// starts at 21 and the meters, after 20 more rows, at 41. A row added to one channel only would
// break this fixed distance.
constexpr size_t rightOffset = 21;
constexpr size_t configKnobWidget = 20;
constexpr size_t firstMeter = 41;
constexpr size_t numMeters = 6;

ChannelWidgets channel (bool right)
{
    // For the right channel the ratio display is 10 + 21 = 31 and Iron 11 + 21 = 32.
    const size_t o = right ? rightOffset : 0;
    const auto& c = leftChannel;
    return { c.makeup + o,  c.makeupDisplay + o, c.ironMakeup + o,     c.ironMakeupDisplay + o,
             c.ratio + o,   c.iron + o,          c.ironPad + o,        c.ironPadDisplay + o };
}

// These are control numbers, unlike the widget numbers above, and partners lie 12 apart. Control
// 11, Channel Config, has no partner; Iron, 6 and 18, goes in as a button pair.
const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 0, 12 },  { L::slider, 1, 13 }, { L::slider, 2, 14 }, { L::slider, 3, 15 },
    { L::slider, 4, 16 },  { L::slider, 5, 17 }, { L::slider, 7, 19 }, { L::slider, 8, 20 },
    { L::slider, 9, 21 },  { L::slider, 10, 22 }, { L::button, 6, 18 },
};

const juce::String pushPicture = "WESA_NG/black_button_2f.png";
const juce::String configOneIron = "WESA_NG/white_green_button_2f.png";
const juce::String configBothIron = "WESA_NG/white_red_button_2f.png";

// In the order of pushNames: Iron L, Iron R, Ratio L down, Ratio L up.
const juce::Point<int> pushPositions[] = { { 185, 191 }, { 733, 191 }, { 126, 141 }, { 245, 141 } };
// The two right Ratio buttons are placed by their right edge.
constexpr int ratioDownRRight = 708, ratioUpRRight = 825, ratioRY = 141;
const juce::Point<int> configPositions[] = { { 405, 118 }, { 455, 118 }, { 505, 118 } };

const char* const pushNames[] = { "Iron L button", "Iron R button", "Ratio L down", "Ratio L up", "Ratio R down",
                                  "Ratio R up" };

// Normal image the top half, pressed (and toggled-on) image the bottom half, sized to one half.
void setTwoHalves (juce::ImageButton& button, const juce::String& picture)
{
    const auto halves = PanelImages::cutTwoState (PanelImages::load (picture));
    // The empty hover image makes the button fall back to its normal one, and an alpha threshold
    // of 0 makes the whole rectangle clickable, transparent pixels included.
    button.setImages (false, false, true, halves.off, 1.0f, juce::Colours::transparentBlack, juce::Image(), 1.0f,
                      juce::Colours::transparentBlack, halves.on, 1.0f, juce::Colours::transparentBlack, 0.0f);
    // The position is kept because setConfigPicture also comes here after a click, when no new
    // layout follows.
    const auto at = button.getPosition();
    button.setBounds (at.x, at.y, halves.off.getWidth(), halves.off.getHeight());
}
}

WESA_NG::WESA_NG (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "WESA_NG/wesa_ng_bg.png"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    for (size_t b = 0; b < pushButtons.size(); ++b)
    {
        pushButtons[b].setName (pushNames[b]);
        pushButtons[b].setComponentID (pushNames[b]);
        setTwoHalves (pushButtons[b], pushPicture);
    }
    for (size_t b = 0; b < configButtons.size(); ++b)
    {
        const auto name = "Channel Config button " + juce::String ((int) b);
        configButtons[b].setName (name);
        configButtons[b].setComponentID (name);
    }
    setConfigPicture (configOneIron);

    assignRadioGroup ({ &configButtons[0], &configButtons[1], &configButtons[2] }, 0);
    for (auto& b : configButtons)
        b.setClickingTogglesState (true);
    // Done without notification and before the listeners are attached, so opening the panel only
    // shows the knob's value and doesn't set it again.
    selectConfigButton (configKnob().getValue());

    // Adding order is stacking order in JUCE, with later components in front, so the push buttons
    // lie behind the sheet's widgets.
    for (auto& b : pushButtons)
        addAndMakeVisible (b);
    // The config knob, row 20, is left out of all three lists. It never becomes visible and serves
    // only to hold the parameter that the three config buttons show.
    std::vector<int> leftOrder, rightOrder, meterOrder;
    for (int w = 0; w < (int) rightOffset; ++w)
        if (w != (int) configKnobWidget)
            leftOrder.push_back (w);
    for (int w = (int) rightOffset; w < (int) firstMeter; ++w)
        rightOrder.push_back (w);
    for (int w = (int) firstMeter; w < (int) (firstMeter + numMeters); ++w)
        meterOrder.push_back (w);
    sheet.addTo (*this, leftOrder);
    for (auto& b : configButtons)
        addAndMakeVisible (b);
    sheet.addTo (*this, rightOrder);
    sheet.addTo (*this, meterOrder);

    refreshIronDependencies();

    // The iron light and the ratio display lie in front of the push buttons and would catch the
    // click wherever they overlap. With the mouse passing through, they change only by way of the
    // push buttons or their parameters.
    for (bool right : { false, true })
    {
        const auto c = channel (right);
        sheet.component (c.iron).setInterceptsMouseClicks (false, false);
        sheet.component (c.ratio).setInterceptsMouseClicks (false, false);
    }
    for (auto& b : pushButtons)
        b.addListener (this);
    for (auto& b : configButtons)
        b.addListener (this);
    // Channel Config follows its parameter when a preset or automation moves it.
    configKnob().addListener (this);

    // The two lists are filled first, as addLinkListeners works from them.
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

WESA_NG::~WESA_NG()
{
    // All listeners come off while the buttons and the sheet's widgets still exist; the members
    // are destroyed only after this body.
    for (auto& b : pushButtons)
        b.removeListener (this);
    for (auto& b : configButtons)
        b.removeListener (this);
    configKnob().removeListener (this);
    removeLinkListeners();
}

juce::Slider& WESA_NG::configKnob() const
{
    return sheet.get<juce::Slider> (configKnobWidget);
}

void WESA_NG::resized()
{
    sheet.place();
    // place() handles the sheet's widgets only, so the panel's own image buttons get their
    // positions here. The first four have fixed left edges.
    for (size_t b = 0; b < 4; ++b)
        pushButtons[b].setTopLeftPosition (pushPositions[b]);
    // Right edge less picture width: a half 40 pixels wide would put Ratio R down at 708 - 40 =
    // 668. The width is known by now because setTwoHalves sized the button in the constructor.
    pushButtons[ratioDownR].setTopLeftPosition (ratioDownRRight - pushButtons[ratioDownR].getWidth(), ratioRY);
    pushButtons[ratioUpR].setTopLeftPosition (ratioUpRRight - pushButtons[ratioUpR].getWidth(), ratioRY);
    for (size_t b = 0; b < configButtons.size(); ++b)
        configButtons[b].setTopLeftPosition (configPositions[b]);
}

void WESA_NG::setConfigPicture (const juce::String& picture)
{
    configPicture = picture;
    for (auto& b : configButtons)
    {
        setTwoHalves (b, picture);
        b.repaint();
    }
}

void WESA_NG::selectConfigButton (double value)
{
    // Only exactly 1.0 and 2.0 pick the second and third button; any other value, 1.5 included,
    // falls to the first.
    const int selected = value == 2.0 ? 2 : (value == 1.0 ? 1 : 0);
    // Turning one button on releases the other two through their radio group. It is silent because
    // a notification would count as a click and set the knob again.
    configButtons[(size_t) selected].setToggleState (true, juce::dontSendNotification);
}

void WESA_NG::refreshIronDependencies()
{
    const auto ironOn = [this] (bool right) { return sheet.get<juce::Button> (channel (right).iron).getToggleState(); };
    for (bool right : { false, true })
    {
        const auto c = channel (right);
        const bool on = ironOn (right);
        // Makeup and iron makeup share the same spot, so just one of the two pairs may be visible.
        // The iron pad knob stays in view and is only disabled, while its display is hidden.
        sheet.component (c.ironMakeup).setVisible (on);
        sheet.component (c.ironMakeupDisplay).setVisible (on);
        sheet.component (c.makeup).setVisible (! on);
        sheet.component (c.makeupDisplay).setVisible (! on);
        sheet.component (c.ironPad).setEnabled (on);
        sheet.component (c.ironPadDisplay).setVisible (on);
        // The red picture needs both irons on; with one or none the green one is used. Both passes
        // of the loop arrive at the same picture.
        setConfigPicture (ironOn (false) && ironOn (true) ? configBothIron : configOneIron);
    }
}

void WESA_NG::buttonClicked (juce::Button* button)
{
    const auto stepRatio = [this] (bool right, bool up) {
        auto& ratio = sheet.get<SliderDiscrete> (channel (right).ratio);
        // The step up relies on juce::Slider keeping the value within its range, so at the top
        // step another click leaves it where it is.
        if (up)
            ratio.setValue (ratio.getValue() + 1.0, juce::sendNotification);
        else
            ratio.stepDown();
    };
    const auto toggleIron = [this] (bool right) {
        auto& iron = sheet.get<juce::Button> (channel (right).iron);
        // Sent synchronously, so the iron button's listeners have finished before the refresh at
        // the end of this method.
        iron.setToggleState (! iron.getToggleState(), juce::sendNotificationSync);
    };
    // A button that matches none of these goes straight to the base call below. The third config
    // button sets the knob to 2.0; the knob's notification returns through sliderValueChanged,
    // which sets the toggle silently, so the round trip ends there.
    if (button == &pushButtons[ironL])
        toggleIron (false);
    else if (button == &pushButtons[ironR])
        toggleIron (true);
    else if (button == &pushButtons[ratioDownL])
        stepRatio (false, false);
    else if (button == &pushButtons[ratioUpL])
        stepRatio (false, true);
    else if (button == &pushButtons[ratioDownR])
        stepRatio (true, false);
    else if (button == &pushButtons[ratioUpR])
        stepRatio (true, true);
    else
        for (size_t v = 0; v < configButtons.size(); ++v)
            if (button == &configButtons[v])
                configKnob().setValue ((double) v, juce::sendNotificationAsync);
    // The base gets the click after the panel's own handling. The refresh comes last, so that it
    // reads the iron states as both have left them.
    EquipComp::buttonClicked (button);
    refreshIronDependencies();
}

void WESA_NG::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &configKnob())
        selectConfigButton (slider->getValue());
    // The base gets every slider that reports here, the config knob included.
    EquipComp::sliderValueChanged (slider);
}

void WESA_NG::updateMeters()
{
    // Each side has three meters in a row, widgets 41 to 43 and 44 to 46.
    for (size_t first : { firstMeter, firstMeter + 3 })
    {
        for (size_t w = first; w < first + 3; ++w)
        {
            auto& meter = sheet.get<Indicator> (w);
            const double reading = meterReading (meter.getMeterIndex());
            // The middle meter of the three, widget 42 or 45, is the compression meter and takes a
            // plain level. The outer two light whole segments, so their reading becomes a segment
            // count, which is used as a frame number and turned back into the level for that
            // frame.
            if (w == first + 1)
                meter.setLevel (MeterRules::level (reading));
            else
                meter.setLevel (MeterRules::levelOfFrame (MeterRules::segmentCount (reading, meter.getNumFrames()),
                                                          meter.getNumFrames()));
        }
    }
}
