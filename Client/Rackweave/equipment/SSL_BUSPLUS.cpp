/*
 * Drives a two-channel compressor panel whose four-way Mode decides which controls can be used.
 * The constructor turns the tables below into groups of components, places them and starts
 * listening. After that, a change of Mode or of a listened switch runs refreshUI, which works out
 * the enabled states afresh from the current switch positions. Controls, push buttons and labels
 * share one item numbering, which groupMember resolves. Switches are set from code with
 * synchronous notification, so buttonClicked can re-enter itself before the outer call has
 * finished. loadState sends the loaded values as one message.
 */
#include "SSL_BUSPLUS.h"

#include "Indicator.h"
#include "LED.h"
#include "LogText.h"
#include "MessageIds.h"
#include "NumberText.h"
#include "PanelImages.h"
#include "RGBIndicator.h"
#include "SliderDiscrete.h"

#include <exception>
#include <initializer_list>

namespace
{
using R = PanelSheetRow;

// Creation order: the widget number of a bound control is its control index.
// The grouped controls are 40 x 40 whatever their picture; the Mode selector
// has its own size, and Dist L and Dist R are never shown.
const std::vector<PanelSheetRow> sheetRows = {
    { R::switchCustom, 0, -1, "SSL_BUSPLUS/low_thd_2f.png", 0, 14, 27 },   // Low THD L
    { R::sliderContinuous, 1, -1, "SSL_BUSPLUS/knob_large_blue_90f.png", 90, 14, 95 },   // Threshhold L
    { R::sliderDiscrete, 2, -1, "SSL_BUSPLUS/knob_large_blue_11f.png", 11, 15, 182 },   // Ratio L
    { R::switchCustom, 3, -1, "SSL_BUSPLUS/fb_2f.png", 0, 54, 27 },   // Feedback L
    { R::switchCustom, 4, -1, "SSL_BUSPLUS/4k_mode_2f.png", 0, 94, 27 },   // 4K Mode L
    { R::sliderDiscrete, 5, -1, "SSL_BUSPLUS/knob_large_blue_11f.png", 11, 87, 94 },   // Attack L
    { R::sliderDiscrete, 6, -1, "SSL_BUSPLUS/knob_large_blue_11f.png", 11, 87, 182 },   // Release L
    { R::sliderContinuous, 7, -1, "SSL_BUSPLUS/knob_large_blue_90f.png", 90, 159, 95 },   // Makeup L
    { R::switchCustom, 8, -1, "SSL_BUSPLUS/post_deq_2f.png", 0, 145, 27 },   // Post DEQ L
    { R::switchCustom, 9, -1, "SSL_BUSPLUS/fine_2f.png", 0, 185, 27 },   // Fine L
    { R::sliderContinuous, 10, -1, "SSL_BUSPLUS/knob_large_blue_90f.png", 90, 160, 182 },   // Mix L
    { R::sliderContinuous, 11, -1, "SSL_BUSPLUS/knob_large_blue_90f.png", 90, 230, 95 },   // SC HPF L
    { R::sliderContinuous, 12, -1, "SSL_BUSPLUS/knob_large_black_90f.png", 90, 230, 182 },   // LF Gain L
    { R::switchCustom, 13, -1, "SSL_BUSPLUS/g_ser_2f.png", 0, 237, 245 },   // G Series L
    { R::sliderContinuous, 14, -1, "SSL_BUSPLUS/knob_small_90f.png", 90, 307, 188 },   // LF Comp Exp L
    { R::switchCustom, 15, -1, "SSL_BUSPLUS/lf_deq_2f.png", 0, 305, 245 },   // LF DEQ L
    { R::sliderContinuous, 16, -1, "SSL_BUSPLUS/knob_small_90f.png", 90, 370, 188 },   // HF Comp Exp L
    { R::switchCustom, 17, -1, "SSL_BUSPLUS/hf_deq_2f.png", 0, 370, 245 },   // HF DEQ L
    { R::switchCustom, 18, -1, "SSL_BUSPLUS/ch1_2f.png", 0, 415, 15 },   // CH 1 In
    { R::switchCustom, 19, -1, "SSL_BUSPLUS/mid_solo_2f.png", 0, 250, 27 },   // Mid Solo
    { R::switchCustom, 20, -1, "SSL_BUSPLUS/hf_band_2f.png", 0, 423, 86 },   // HF Band L
    { R::switchCustom, 21, -1, "SSL_BUSPLUS/hf_fast_2f.png", 0, 423, 130 },   // HF Fast L
    { R::switchCustom, 22, -1, "SSL_BUSPLUS/hf_auto_2f.png", 0, 423, 166 },   // HF Fast Auto L
    { R::switchCustom, 23, -1, "SSL_BUSPLUS/lf_fast_2f.png", 0, 423, 214 },   // LF Fast L
    { R::switchCustom, 24, -1, "SSL_BUSPLUS/lf_auto_2f.png", 0, 423, 250 },   // LF Fast Auto L
    { R::sliderDiscrete, 25, -1, "SSL_BUSPLUS/4_Stage_lights_4f.png", 4, 415, 58, 160, 10 },   // Mode
    { R::switchCustom, 26, -1, "SSL_BUSPLUS/ch2_2f.png", 0, 495, 15 },   // CH2 In
    { R::switchCustom, 27, -1, "SSL_BUSPLUS/side_solo_2f.png", 0, 650, 27 },   // Side Solo
    { R::switchCustom, 28, -1, "SSL_BUSPLUS/hf_band_2f.png", 0, 487, 86 },   // HF Band R
    { R::switchCustom, 29, -1, "SSL_BUSPLUS/hf_fast_2f.png", 0, 487, 130 },   // HF Fast R
    { R::switchCustom, 30, -1, "SSL_BUSPLUS/hf_auto_2f.png", 0, 487, 166 },   // HF Fast Auto R
    { R::switchCustom, 31, -1, "SSL_BUSPLUS/lf_fast_2f.png", 0, 487, 214 },   // LF Fast R
    { R::switchCustom, 32, -1, "SSL_BUSPLUS/lf_auto_2f.png", 0, 487, 250 },   // LF Fast Auto R
    { R::sliderContinuous, 33, -1, "SSL_BUSPLUS/knob_small_90f.png", 90, 538, 188 },   // LF Comp Exp R
    { R::switchCustom, 34, -1, "SSL_BUSPLUS/lf_deq_2f.png", 0, 537, 245 },   // LF DEQ R
    { R::sliderContinuous, 35, -1, "SSL_BUSPLUS/knob_small_90f.png", 90, 602, 188 },   // HF Comp Exp R
    { R::switchCustom, 36, -1, "SSL_BUSPLUS/hf_deq_2f.png", 0, 601, 245 },   // HF DEQ R
    { R::sliderContinuous, 37, -1, "SSL_BUSPLUS/knob_large_blue_90f.png", 90, 665, 95 },   // SC HPF R
    { R::sliderContinuous, 38, -1, "SSL_BUSPLUS/knob_large_black_90f.png", 90, 664, 185 },   // LF Gain R
    { R::switchCustom, 39, -1, "SSL_BUSPLUS/g_ser_2f.png", 0, 670, 245 },   // G Series R
    { R::sliderContinuous, 40, -1, "SSL_BUSPLUS/knob_large_blue_90f.png", 90, 737, 95 },   // Makeup R
    { R::switchCustom, 41, -1, "SSL_BUSPLUS/post_deq_2f.png", 0, 720, 27 },   // Post DEQ R
    { R::switchCustom, 42, -1, "SSL_BUSPLUS/fine_2f.png", 0, 760, 27 },   // Fine R
    { R::sliderContinuous, 43, -1, "SSL_BUSPLUS/knob_large_blue_90f.png", 90, 739, 183 },   // Mix R
    { R::switchCustom, 44, -1, "SSL_BUSPLUS/4k_mode_2f.png", 0, 813, 27 },   // 4K Mode R
    { R::sliderDiscrete, 45, -1, "SSL_BUSPLUS/knob_large_blue_11f.png", 11, 808, 94 },   // Attack R
    { R::sliderDiscrete, 46, -1, "SSL_BUSPLUS/knob_large_blue_11f.png", 11, 808, 182 },   // Release R
    { R::switchCustom, 47, -1, "SSL_BUSPLUS/fb_2f.png", 0, 853, 27 },   // Feedback R
    { R::switchCustom, 48, -1, "SSL_BUSPLUS/low_thd_2f.png", 0, 893, 27 },   // Low THD R
    { R::sliderContinuous, 49, -1, "SSL_BUSPLUS/knob_large_90f.png", 90, 883, 95 },   // Threshhold R
    { R::sliderDiscrete, 50, -1, "SSL_BUSPLUS/knob_large_blue_11f.png", 11, 883, 182 },   // Ratio R
    { R::sliderDiscrete, 51, -1, "SSL_BUSPLUS/knob_large_blue_11f.png", 11, 0, 0, 0, 0, false },   // Dist L
    { R::sliderDiscrete, 52, -1, "SSL_BUSPLUS/knob_large_blue_11f.png", 11, 0, 0, 0, 0, false },   // Dist R
    { R::rgbIndicator, -1, 0, "", 0, 300, 154, 14, 7 },   // colour lamp 1
    { R::rgbIndicator, -1, 1, "", 0, 392, 154, 14, 7 },   // colour lamp 2
    { R::indicator, -1, 2, "SSL_BUSPLUS/meter_90f.png", 90, 290, 37 },   // left meter
    { R::rgbIndicator, -1, 3, "", 0, 539, 154, 14, 7 },   // colour lamp 3
    { R::rgbIndicator, -1, 4, "", 0, 630, 154, 14, 7 },   // colour lamp 4
    { R::indicator, -1, 5, "SSL_BUSPLUS/meter_90f.png", 90, 528, 37 },   // right meter
    { R::led, -1, -1, "SSL_BUSPLUS/2_stage_red.png", 0, 718, 164, 14, 7 },   // mode lamp
};

// Positions in sheetRows, counted from 0: the bound controls fill 0 to 52, so the first colour
// lamp is 53 and the mode lamp 59. Inserting or moving a row above shifts these numbers too.
constexpr size_t colourLampWidgets[] = { 53, 54, 56, 57 };
constexpr size_t leftMeterWidget = 55, rightMeterWidget = 58, modeLampWidget = 59;

// Members of the groups that are no bound control.
constexpr int buttonItem = 100;   // + PushButton
// Must stay above the last push button item, which is 106 with seven buttons, because groupMember
// and the constructor tell the kinds apart by range alone.
constexpr int leftLabelItem = 200, rightLabelItem = 201;

// A button bound to no parameter; buttonClicked gives it its meaning.
struct PushButtonRow
{
    const char* name;
    const char* picture;
    int x, y;
};
// Indexed by the PushButton values, so the rows must keep that order, and there must be a row for
// each element of pushButtons.
const PushButtonRow pushButtonRows[] = {
    { "Mode", "SSL_BUSPLUS/mode_2d.png", 458, 15 },
    { "Dist Mode L", "SSL_BUSPLUS/left_dist_2f.png", 40, 250 },
    { "Dist Minus L", "SSL_BUSPLUS/minus_2f.png", 80, 250 },
    { "Dist Plus L", "SSL_BUSPLUS/plus_2f.png", 120, 250 },
    { "Dist Mode R", "SSL_BUSPLUS/right_dist_2f.png", 868, 250 },
    { "Dist Minus R", "SSL_BUSPLUS/minus_2f.png", 788, 250 },
    { "Dist Plus R", "SSL_BUSPLUS/plus_2f.png", 828, 250 },
};
const juce::Point<int> leftLabelAt { 161, 245 }, rightLabelAt { 741, 245 };
constexpr int groupSize = 40;
constexpr float distLabelFontHeight = 18.0f;

using S = SSL_BUSPLUS;
// The Mode selector itself, control 25, is in no group: it is added and sized separately, and the
// group switches leave its enabled state alone.
const std::vector<int> controlGroupItems = { S::ch1In, buttonItem + S::modeButton, S::ch2In };
// Follows CH 1 In as a whole. The Dist Mode button belongs here, but its minus and plus buttons
// are in soloGroupItems because they need edit mode as well. Bare numbers are control indices.
const std::vector<int> leftGroupItems = {
    S::lowThdL, 1, 2, S::feedbackL, S::fourKModeL, buttonItem + S::distModeLButton, 5, 6, S::postDeqL, S::fineL, 7,
    10, 11, S::gSeriesL, 12, 14, S::lfDeqL, 16, S::hfDeqL, S::hfBandL, S::hfFastL, S::lfFastL, S::hfFastAutoL,
    S::lfFastAutoL, leftLabelItem,
};
const std::vector<int> rightGroupItems = {
    S::hfBandR, S::hfFastR, S::lfFastR, S::hfFastAutoR, S::lfFastAutoR, 33, S::lfDeqR, 35, S::hfDeqR, 37, 38,
    S::gSeriesR, S::postDeqR, S::fineR, 40, 43, S::fourKModeR, buttonItem + S::distModeRButton, 45, 46,
    S::feedbackR, S::lowThdR, 49, 50, rightLabelItem,
};
// Items that enableAllInputs leaves alone; refreshUI sets the enabled state of each by itself.
const std::vector<int> soloGroupItems = {
    S::midSolo, S::sideSolo, buttonItem + S::distMinusLButton, buttonItem + S::distPlusLButton,
    buttonItem + S::distMinusRButton, buttonItem + S::distPlusRButton,
};

// The buttons the panel hears, in the order it registers with them.
const std::vector<int> listenedItems = {
    buttonItem + S::distModeLButton, buttonItem + S::distModeRButton, buttonItem + S::distPlusLButton,
    buttonItem + S::distMinusLButton, buttonItem + S::distPlusRButton, buttonItem + S::distMinusRButton,
    S::ch1In, S::ch2In, buttonItem + S::modeButton, S::lfDeqL, S::hfDeqL, S::lfDeqR, S::hfDeqR, S::midSolo,
    S::sideSolo, S::lowThdL, S::feedbackL, S::fourKModeL, S::postDeqL, S::fineL, S::gSeriesL, S::hfBandL,
    S::hfFastL, S::hfFastAutoL, S::lfFastL, S::lfFastAutoL, S::hfFastAutoR, S::lfFastAutoR,
};

// While the channels are linked a click on a left switch sets its right partner.
struct MirrorRow
{
    // Copied from left to right only; in the linked modes refreshUI disables the right partners.
    int left, right;
};
const MirrorRow mirrorRows[] = {
    { S::ch1In, S::ch2In },         { S::lowThdL, S::lowThdR },       { S::feedbackL, S::feedbackR },
    { S::fourKModeL, S::fourKModeR }, { S::postDeqL, S::postDeqR },   { S::fineL, S::fineR },
    { S::gSeriesL, S::gSeriesR },   { S::lfDeqL, S::lfDeqR },         { S::hfDeqL, S::hfDeqR },
    { S::hfBandL, S::hfBandR },     { S::hfFastL, S::hfFastR },       { S::hfFastAutoL, S::hfFastAutoR },
    { S::lfFastL, S::lfFastR },     { S::lfFastAutoL, S::lfFastAutoR },
};

// One band's dependencies: what each switch needs to be usable besides its channel.
struct DependencyRow
{
    // The switch whose enabled state the row decides.
    int control;
    int needsOn;    // a DEQ switch
    int needsOff;   // a Fast Auto switch, or -1
};
// Example: HF Fast L can be used only with CH 1 In on, HF DEQ L on and HF Fast Auto L off, since
// Auto takes the choice over. HF Fast Auto L needs just the first two.
const DependencyRow leftDependencies[] = {
    { S::gSeriesL, S::lfDeqL, -1 },           { S::hfBandL, S::hfDeqL, -1 },
    { S::hfFastL, S::hfDeqL, S::hfFastAutoL }, { S::hfFastAutoL, S::hfDeqL, -1 },
    { S::lfFastL, S::lfDeqL, S::lfFastAutoL }, { S::lfFastAutoL, S::lfDeqL, -1 },
};
const DependencyRow rightDependencies[] = {
    { S::gSeriesR, S::lfDeqR, -1 },           { S::hfBandR, S::hfDeqR, -1 },
    { S::hfFastR, S::hfDeqR, S::hfFastAutoR }, { S::hfFastAutoR, S::hfDeqR, -1 },
    { S::lfFastR, S::lfDeqR, S::lfFastAutoR }, { S::lfFastAutoR, S::lfDeqR, -1 },
};

juce::String flag (bool on)
{
    return on ? "1" : "0";
}

void setGroupEnabled (const std::vector<juce::Component*>& group, bool on)
{
    for (auto* c : group)
        c->setEnabled (on);
}

void enableAll (std::initializer_list<juce::Component*> components)
{
    for (auto* c : components)
        c->setEnabled (true);
}
}

// The order of the steps matters: groups are filled before they are placed or enabled, children
// added later lie in front of earlier ones, and refreshUI comes last because it reads the finished
// switches, selectors and labels.
SSL_BUSPLUS::SSL_BUSPLUS (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "SSL_BUSPLUS/ssl_bus+_interface_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    for (size_t b = 0; b < pushButtons.size(); ++b)
    {
        pushButtons[b].setName (pushButtonRows[b].name);
        pushButtons[b].setComponentID (pushButtonRows[b].name);
    }
    for (auto* label : { &leftDistLabel, &rightDistLabel })
        label->setComponentID (label == &leftDistLabel ? "Dist L label" : "Dist R label");

    // Pairs each item table with the member vector it fills, so that later enabling works on
    // components and needs no number lookup.
    const std::pair<const std::vector<int>*, std::vector<juce::Component*>*> groups[] = {
        { &controlGroupItems, &controlGroup },
        { &leftGroupItems, &leftGroup },
        { &rightGroupItems, &rightGroup },
        { &soloGroupItems, &soloGroup },
    };
    for (auto [items, group] : groups)
        for (int item : *items)
            group->push_back (groupMember (item));

    // Every member is placed once, here, at its group position and 40 x 40.
    const auto positionOf = [] (int item) {
        // Tested from the highest range down, as in groupMember: 201 also passes the push button
        // test and would index far beyond the row table.
        if (item >= leftLabelItem)
            return item == leftLabelItem ? leftLabelAt : rightLabelAt;
        if (item >= buttonItem)
            return juce::Point<int> (pushButtonRows[item - buttonItem].x, pushButtonRows[item - buttonItem].y);
        return juce::Point<int> (sheetRows[(size_t) item].x, sheetRows[(size_t) item].y);
    };
    // Adds the solo group last, which puts its buttons in front of the other groups where they
    // overlap.
    for (const auto* items : { &leftGroupItems, &rightGroupItems, &controlGroupItems, &soloGroupItems })
        for (int item : *items)
        {
            auto* c = groupMember (item);
            addAndMakeVisible (c);
            const auto at = positionOf (item);
            c->setBounds (at.x, at.y, groupSize, groupSize);
        }

    // A starting state with the right side off and the solo switches hidden again, which
    // addAndMakeVisible has just shown. The refreshUI call at the end replaces it according to the
    // actual Mode and channel switches.
    enableControl();
    enableLeftChan (true);
    enableRightChan (false);
    enableMidSide (false);

    // The meters and lamps are added after the groups and so lie in front of them. Dist L and Dist
    // R are in neither list and never become children; their values reach the user through the two
    // labels.
    sheet.addTo (*this, { (int) leftMeterWidget, (int) rightMeterWidget, (int) colourLampWidgets[0],
                          (int) colourLampWidgets[1], (int) colourLampWidgets[2], (int) colourLampWidgets[3],
                          (int) modeLampWidget });

    // Normal image the top half, pressed (and toggled-on) image the bottom
    // half; a button sized to one half, or left at 40 x 40 without a picture.
    for (size_t b = 0; b < pushButtons.size(); ++b)
    {
        auto& button = pushButtons[b];
        const auto halves = PanelImages::cutTwoState (PanelImages::load (pushButtonRows[b].picture));
        // The first argument resizes the button to the half picture, so this has to follow the
        // placement loop, which would set it back to 40 x 40. An alpha threshold of 0 makes the
        // whole rectangle clickable, transparent pixels included.
        button.setImages (true, false, true, halves.off, 1.0f, juce::Colours::transparentBlack, juce::Image(), 1.0f,
                          juce::Colours::transparentBlack, halves.on, 1.0f, juce::Colours::transparentBlack, 0.0f);
        // Just the two Dist Mode buttons hold a state; the others are momentary, and their toggle
        // state stays off.
        if (b == distModeLButton || b == distModeRButton)
            button.setClickingTogglesState (true);
    }

    addAndMakeVisible (getControl (mode));

    for (int item : listenedItems)
    {
        // Each listened item must be a button, as the result of the cast is used unchecked. A
        // label or knob number in listenedItems would give a null pointer here.
        auto* button = dynamic_cast<juce::Button*> (groupMember (item));
        button->addListener (this);
        listenedButtons.push_back (button);
    }
    // A Mode change by dragging or automation applies at once, as a click does.
    dynamic_cast<juce::Slider&> (getControl (mode)).addListener (this);

    for (auto* label : { &leftDistLabel, &rightDistLabel })
    {
        label->setFont (juce::Font (distLabelFontHeight, juce::Font::plain));
        label->setJustificationType (juce::Justification::horizontallyCentred);
        // Lets clicks pass through the label to whatever lies beneath it.
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    }
    showDistValues();

    refreshUI();
}

// Undoes the registrations made in the constructor while the buttons and the selector still exist;
// the members are destroyed only after this body has run.
SSL_BUSPLUS::~SSL_BUSPLUS()
{
    for (auto* button : listenedButtons)
        button->removeListener (this);
    dynamic_cast<juce::Slider&> (getControl (mode)).removeListener (this);
}

// Turns an item number into its component: 0 to 52 is a bound control, 100 upwards a push button,
// 200 and 201 the labels. The label tests come first because those numbers also satisfy the push
// button test.
juce::Component* SSL_BUSPLUS::groupMember (int item)
{
    if (item == leftLabelItem)
        return &leftDistLabel;
    if (item == rightLabelItem)
        return &rightDistLabel;
    if (item >= buttonItem)
        return &pushButtons[(size_t) (item - buttonItem)];
    return &getControl (item);
}

SliderDiscrete& SSL_BUSPLUS::getSelector (int control) const
{
    return sheet.get<SliderDiscrete> ((size_t) control);
}

// Takes a lamp number from 0 to 3, not a widget or meter number. The meters lie between the lamps
// in the sheet, so lamp 2 is widget 56, whose row reads meter 3.
RGBIndicator& SSL_BUSPLUS::getColourLamp (int lamp) const
{
    return sheet.get<RGBIndicator> (colourLampWidgets[(size_t) lamp]);
}

Indicator& SSL_BUSPLUS::getMeter (bool right) const
{
    return sheet.get<Indicator> (right ? rightMeterWidget : leftMeterWidget);
}

LED& SSL_BUSPLUS::getModeLamp() const
{
    return sheet.get<LED> (modeLampWidget);
}

// Places only what is outside the groups; grouped controls keep the bounds set in the constructor.
// The meter rows give no size, so a meter takes that of its picture frame, while the lamps and the
// Mode selector use the width and height in their rows.
void SSL_BUSPLUS::resized()
{
    for (bool right : { false, true })
    {
        auto& meter = getMeter (right);
        const auto& row = sheetRows[right ? rightMeterWidget : leftMeterWidget];
        meter.setBounds (row.x, row.y, meter.getFrameWidth(), meter.getFrameHeight());
    }
    for (size_t w : { colourLampWidgets[0], colourLampWidgets[1], colourLampWidgets[2], colourLampWidgets[3],
                      modeLampWidget, (size_t) mode })
    {
        const auto& row = sheetRows[w];
        sheet.component (w).setBounds (row.x, row.y, row.width, row.height);
    }
}

void SSL_BUSPLUS::updateMeters()
{
    auto& left = getMeter (false);
    auto& right = getMeter (true);
    left.setLevel (meterLevel (left.getMeterIndex()));
    right.setLevel (meterLevel (right.getMeterIndex()));
    for (int lamp = 0; lamp < 4; ++lamp)
    {
        auto& l = getColourLamp (lamp);
        l.setReading (meterReading (l.getMeterIndex()));
    }
}

// ---- mode logic --------------------------------------------------------------

void SSL_BUSPLUS::enableAllInputs()
{
    log ("EnableAllInputs: 0");
    setGroupEnabled (leftGroup, false);
    setGroupEnabled (rightGroup, false);
    setGroupEnabled (controlGroup, false);
}

void SSL_BUSPLUS::enableLeftChan (bool on)
{
    log ("EnableLeftChan: " + flag (on));
    setGroupEnabled (leftGroup, on);
}

void SSL_BUSPLUS::enableRightChan (bool on)
{
    log ("EnableRightChan: " + flag (on));
    setGroupEnabled (rightGroup, on);
}

void SSL_BUSPLUS::enableControl()
{
    log ("EnableControl: 1");
    setGroupEnabled (controlGroup, true);
}

// Shows or hides the two solo switches; whether they are enabled is decided in refreshUI.
void SSL_BUSPLUS::enableMidSide (bool on)
{
    log ("EnableMidSide: " + flag (on));
    getControl (midSolo).setVisible (on);
    getControl (sideSolo).setVisible (on);
}

// Modes 0 and 1 link the channels, 2 and 3 do not. The exact comparison works because the selector
// holds whole steps.
bool SSL_BUSPLUS::isLinked() const
{
    const double v = getSelector (mode).getValue();
    return v == 0.0 || v == 1.0;
}

// Must follow each change of Dist L or Dist R, because those selectors are never on screen. The
// text is set without notification, as it only mirrors a value.
void SSL_BUSPLUS::showDistValues()
{
    leftDistLabel.setText (rkw::NumberText::format (getSelector (distL).getValue()), juce::dontSendNotification);
    rightDistLabel.setText (rkw::NumberText::format (getSelector (distR).getValue()), juce::dontSendNotification);
}

// Derives the enabled states, the solo switches' visibility, the mode lamp and the Dist labels
// from the current switches. It works from general to specific, each later step overriding earlier
// ones: whole channel, band dependencies, Mode, then the locks. It sets no switch or selector, so
// it can be called repeatedly and from inside nested notifications.
void SSL_BUSPLUS::refreshUI()
{
    const int currentMode = (int) getSelector (mode).getValue();
    log ("Refresh UI - current mode: " + juce::String (currentMode));
    enableControl();

    const bool l1 = isOn (ch1In);
    enableLeftChan (l1);
    const auto applyDependencies = [this] (const auto& rows, bool channelOn) {
        for (const auto& d : rows)
            getControl (d.control).setEnabled (isOn (d.needsOn) && (d.needsOff < 0 || ! isOn (d.needsOff))
                                               && channelOn);
    };
    // Has to follow enableLeftChan, which enables the whole group and would undo these finer
    // decisions.
    applyDependencies (leftDependencies, l1);
    const bool distEditL = pushButtons[distModeLButton].getToggleState();
    const bool distEditR = pushButtons[distModeRButton].getToggleState();
    pushButtons[distMinusLButton].setEnabled (distEditL && l1);
    pushButtons[distPlusLButton].setEnabled (distEditL && l1);
    pushButtons[distModeLButton].setEnabled (l1);
    getControl (midSolo).setEnabled (l1);

    // Linked: the right side follows the left and is disabled as a whole, so the right
    // dependencies need no evaluation.
    if (currentMode == 0 || currentMode == 1)
    {
        getControl (ch2In).setEnabled (false);
        enableMidSide (false);
        enableRightChan (false);
        pushButtons[distMinusRButton].setEnabled (false);
        pushButtons[distPlusRButton].setEnabled (false);
        getModeLamp().setState (true);
    }
    else if (currentMode == 2 || currentMode == 3)
    {
        // Independent channels: the right side follows CH2 In just as the left follows CH 1 In.
        // Only mode 3 shows the solo switches. A mode outside 0 to 3 takes neither branch and
        // leaves the right side as it was.
        const bool r2 = isOn (ch2In);
        enableMidSide (currentMode == 3);
        enableRightChan (r2);
        applyDependencies (rightDependencies, r2);
        pushButtons[distMinusRButton].setEnabled (distEditR && r2);
        pushButtons[distPlusRButton].setEnabled (distEditR && r2);
        pushButtons[distModeRButton].setEnabled (r2);
        getControl (sideSolo).setEnabled (r2);
        getModeLamp().setState (false);
    }

    // Edit locks: only the side being edited, or the soloed switch, stays usable.
    if (distEditL)
    {
        enableAllInputs();
        getControl (midSolo).setEnabled (false);
        getControl (sideSolo).setEnabled (false);
        enableAll ({ &pushButtons[distModeLButton], &leftDistLabel, &pushButtons[distMinusLButton],
                     &pushButtons[distPlusLButton] });
    }
    if (distEditR)
    {
        enableAllInputs();
        getControl (midSolo).setEnabled (false);
        getControl (sideSolo).setEnabled (false);
        enableAll ({ &pushButtons[distModeRButton], &rightDistLabel, &pushButtons[distMinusRButton],
                     &pushButtons[distPlusRButton] });
    }
    if (isOn (midSolo))
    {
        enableAllInputs();
        getControl (sideSolo).setEnabled (false);
        getControl (midSolo).setEnabled (true);
    }
    if (isOn (sideSolo))
    {
        enableAllInputs();
        getControl (midSolo).setEnabled (false);
        getControl (sideSolo).setEnabled (true);
    }

    showDistValues();
}

// The notification makes this act like a click, but JUCE sends it only if the state really
// changes; a switch that is already on stays silent.
void SSL_BUSPLUS::turnOn (int control)
{
    getSwitch (control).setToggleState (true, juce::sendNotificationSync);
}

// Going up, the slider's own range limits the value, so a step at the top changes nothing. Going
// down is left to the selector's stepDown.
void SSL_BUSPLUS::stepDist (int control, bool up)
{
    auto& dist = getSelector (control);
    if (up)
        dist.setValue (dist.getValue() + 1.0, juce::sendNotificationSync);
    else
        dist.stepDown();
}

// Handles both user clicks and the nested ones caused by setting switches here. The link state and
// the button's own state are read once at the start, so changes made further down do not alter the
// branch taken. The base class handler runs last for every button.
void SSL_BUSPLUS::buttonClicked (juce::Button* button)
{
    const bool linked = isLinked();
    const int equipId = equip != nullptr ? equip->equipId : 0;
    // Sends a value whether or not a switch changes, which turnOn alone would not do for one
    // already on. Without equipment the id is 0.
    const auto sendDirect = [this, equipId] (int control, double value) {
        getSession().sendControl (equipId, control, value);
    };
    const bool on = button->getToggleState();

    if (button == &pushButtons[modeButton])
    {
        auto& selector = getSelector (mode);
        const double v = selector.getValue();
        // Steps through the modes and wraps: with four frames 0 goes to 1, 2, 3 and back to 0. The
        // notification already runs refreshUI once through sliderValueChanged, while a solo may
        // still be on.
        selector.setValue (v == (double) (selector.getNumFrames() - 1) ? 0.0 : v + 1.0, juce::sendNotificationSync);
        // A solo locks the rest of the panel in refreshUI, and its switch is visible only in mode
        // 3. Both are therefore cleared before the final refresh, or the next mode would start
        // locked by a hidden switch.
        getSwitch (midSolo).setToggleState (false, juce::sendNotificationSync);
        getSwitch (sideSolo).setToggleState (false, juce::sendNotificationSync);
        refreshUI();
    }
    else if (button == &pushButtons[distModeLButton] && on)
    {
        // Editing the distortion requires 4K Mode, so that is sent and switched on before the
        // distortion mode itself.
        sendDirect (fourKModeL, 1.0);
        turnOn (fourKModeL);
        if (linked)
        {
            sendDirect (fourKModeR, 1.0);
            // Needed even though a click on the left switch is mirrored: if 4K Mode L was already
            // on, turnOn caused no click and nothing was copied.
            turnOn (fourKModeR);
        }
        sendDirect (distModeL, 1.0);
        refreshUI();
    }
    else if (button == &pushButtons[distModeRButton] && on)
    {
        sendDirect (fourKModeR, 1.0);
        turnOn (fourKModeR);
        sendDirect (distModeR, 1.0);
        refreshUI();
    }
    else if (button == &pushButtons[distModeLButton])
    {
        // Reached only when the button has just gone off. 4K Mode stays as it is.
        sendDirect (distModeL, 0.0);
        refreshUI();
    }
    else if (button == &pushButtons[distModeRButton])
    {
        sendDirect (distModeR, 0.0);
        refreshUI();
    }
    else if (button == &pushButtons[distPlusLButton] || button == &pushButtons[distMinusLButton])
    {
        const bool up = button == &pushButtons[distPlusLButton];
        stepDist (distL, up);
        // Both sides move by a step rather than to the same value, so a difference between them
        // remains: 3 and 5 become 4 and 6.
        if (linked)
            stepDist (distR, up);
        showDistValues();
    }
    else if (button == &pushButtons[distPlusRButton] || button == &pushButtons[distMinusRButton])
    {
        stepDist (distR, button == &pushButtons[distPlusRButton]);
        showDistValues();
    }
    else if (button == &getSwitch (midSolo) && on)
    {
        // The solos exclude each other. Turning the other one off causes a nested click, which
        // arrives with its state off and so falls to the last branch instead of coming back here.
        getSwitch (sideSolo).setToggleState (false, juce::sendNotificationSync);
        refreshUI();
    }
    else if (button == &getSwitch (sideSolo) && on)
    {
        getSwitch (midSolo).setToggleState (false, juce::sendNotificationSync);
        refreshUI();
    }
    else
    {
        if (linked)
            for (const auto& m : mirrorRows)
                if (button == &getSwitch (m.left))
                    getSwitch (m.right).setToggleState (on, juce::sendNotificationSync);
        refreshUI();
    }

    EquipComp::buttonClicked (button);
}

void SSL_BUSPLUS::sliderValueChanged (juce::Slider* slider)
{
    // Changes of the other sliders do not affect what is usable and go straight to the base class.
    if (slider == &getControl (mode))
        refreshUI();
    EquipComp::sliderValueChanged (slider);
}

// ---- state load --------------------------------------------------------------

void SSL_BUSPLUS::loadState (const juce::XmlElement* element)
{
    auto envelope = rkw::makeEnvelope (ClientAudio::msg_base::CONTROLS);
    auto& controls = *envelope->mutable_controls();
    controls.set_equip_id (equip != nullptr ? equip->equipId : 0);

    // Empties the batch before loading as well, so that changes gathered earlier do not mix with
    // the loaded ones.
    discardBatch();
    // The rack hears of the distortion modes only from the clicks; a load ends them quietly.
    pushButtons[distModeLButton].setToggleState (false, juce::dontSendNotification);
    pushButtons[distModeRButton].setToggleState (false, juce::dontSendNotification);

    // The panel keeps listening, so that its switches and the mode logic follow
    // the loaded values; the single sends this causes are dropped below.
    applyEntries (element, controls, "SSL_BUSPLUS");

    try
    {
        getSession().queueMessage (std::move (envelope));
    }
    catch (const std::exception& e)
    {
        log ("ERROR, SSL_BUSPLUS, load state, send: " + rkw::LogText::ofException (e));
    }
    discardBatch();
    // Entries arrive one by one, and the Dist Mode buttons were reset without notification, so
    // only a pass over the complete state gives the right result.
    refreshUI();
}
