/*
 * Builds the LIMITER page on a PanelSheet, which creates the parameter-bound widgets from a table,
 * and keeps dependent controls enabled or disabled as their switches change. The constructor sets
 * each dependent state once from the current switches, and buttonClicked() repeats the same rule
 * for later clicks. While LINK is on, sliderValueChanged() moves Input Gain and Output Gain in
 * opposite directions, measured from a pair of reference values that takeReferences() stores. The
 * linking flag stops the two knobs from answering each other. The panel's M/S button and IN meters
 * are borrowed and must outlive their use here.
 */
#include "LimiterTab.h"

#include "BMColours.h"
#include "BMLevelMeter.h"
#include "BMSheetTags.h"
#include "RadioGroupIds.h"
#include "Session.h"
#include "SliderCustom.h"

namespace
{
using R = PanelSheetRow;
const char* const knobStrip = "BM_LIM2/knob_90f.png";

// Bound widgets in creation order; their positions follow each other and the
// knob picture's size, so resized() sets them.
const std::vector<PanelSheetRow> sheetRows = {
    // kind                control meter picture    frames x  y  w    h
    { R::sliderContinuous, 2,      -1,   knobStrip, 90,    0, 0 },            // Input Gain
    { R::sliderContinuous, 3,      -1,   knobStrip, 90,    0, 0 },            // Output Gain
    { R::textButton,       4,      -1,   "",        0,     0, 0, 70,  25 },   // Link
    { R::sliderContinuous, 5,      -1,   knobStrip, 90,    0, 0 },            // Attack
    { R::sliderContinuous, 6,      -1,   knobStrip, 90,    0, 0 },            // Width
    { R::sliderContinuous, 7,      -1,   knobStrip, 90,    0, 0 },            // Release
    { R::textButton,       8,      -1,   "",        0,     0, 0 },            // IRel
    { R::textButton,       9,      -1,   "",        0,     0, 0, 130, 25 },   // SC Mid Boost
    { R::textButton,       10,     -1,   "",        0,     0, 0, 60,  25 },   // SC Mid Boost Freq ("7 kHz")
    { R::textButton,       11,     -1,   "",        0,     0, 0, 100, 25 },   // SC HPF
    { R::comboBox,         12,     -1,   "",        0,     0, 0, 100, 25 },   // HPF Freq
    { R::textButton,       13,     -1,   "",        0,     0, 0, 90,  25 },   // GR Range
    { R::sliderContinuous, 14,     -1,   knobStrip, 90,    0, 0 },            // GR Range Value
};
// Positions in sheetRows, used as indices for sheet.get(), so both must be changed together and in
// the same order.
enum Row { inRow, outRow, linkRow, attackRow, widthRow, releaseRow, irelRow, midBoostRow, sevenRow, hpfRow,
           hpfFreqRow, grRangeRow, grValueRow };
// Indexed by LimiterTab::Knob, as are knobNames and knobSuffixes below: release is knob 4 and maps
// to releaseRow, row 5. GR Range Value is not in this list and has its own accessor.
constexpr int knobRows[] = { inRow, outRow, attackRow, widthRow, releaseRow };
const char* const knobNames[] = { "Input Gain", "Output Gain", "Attack", "Width", "Release" };
const char* const knobSuffixes[] = { " dB", " dB", " ms", " ms", " ms" };
// The order in which the knobs become children of the page. It differs from the enum by putting
// Output Gain last, so it holds Knob values and must not be used as an index table.
constexpr LimiterTab::Knob knobAddOrder[] = { LimiterTab::inputGain, LimiterTab::attack, LimiterTab::width,
                                              LimiterTab::release, LimiterTab::outputGain };

// Knobs carry an editable text box below their frame.
void giveTextBox (juce::Slider& s, const char* suffix)
{
    // The box is 25 wider than the frame and 25 high; knobBounds() must leave room for it, so the
    // two have to be changed together.
    const int fw = static_cast<SliderCustom&> (s).getFrameWidth();
    s.setTextBoxStyle (juce::Slider::TextBoxBelow, false, fw + 25, 25);
    s.setTextValueSuffix (suffix);
}

// Adds the text box's extra width and 40 pixels of height, 25 of them for the box itself: a frame
// of 60 by 60 would get bounds of 85 by 100.
juce::Rectangle<int> knobBounds (const juce::Slider& s, int x, int y)
{
    const auto& c = static_cast<const SliderCustom&> (s);
    return { x, y, c.getFrameWidth() + 25, c.getFrameHeight() + 40 };
}
}

LimiterTab::LimiterTab (rkw::Session& session, const ParameterList& params, juce::Button& midSideButton,
                        BMLevelMeter* inMeter1, BMLevelMeter* inMeter2)
    : sheet (session.getParameterStore(), params, sheetRows), midSide (midSideButton), in1 (inMeter1), in2 (inMeter2)
{
    BMSheetTags::tagWithParameterIds (sheet, params);
    midSide.addListener (this);

    for (auto k : knobAddOrder)
    {
        auto& label = nameLabels[(size_t) k];
        auto& s = knob (k);
        label.setText (knobNames[k], juce::dontSendNotification);
        label.setJustificationType (juce::Justification::horizontallyCentred);
        label.attachToComponent (&s, false);
        giveTextBox (s, knobSuffixes[k]);
        // Only the two gains need the listener here, for linking and the meter marker; the other
        // knobs of this loop reach their parameters through the sheet alone.
        if (k == inputGain || k == outputGain)
            s.addListener (this);
        addAndMakeVisible (s);
        if (k == width)
            s.setEnabled (midSide.getToggleState());
    }

    BMColours::styleTextButton (linkButton(), "LINK");
    linkButton().addListener (this);
    addAndMakeVisible (linkButton());
    BMColours::styleTextButton (irelButton(), "IREL");
    irelButton().addListener (this);
    addAndMakeVisible (irelButton());
    // IREL and the Release knob exclude each other: the knob can be used only while IREL is off.
    knob (release).setEnabled (! irelButton().getToggleState());

    sidechain.setText ("Sidechain", juce::dontSendNotification);
    sidechain.setJustificationType (juce::Justification::left);
    addAndMakeVisible (sidechain);

    BMColours::styleTextButton (midBoostButton(), "Mid Boost");
    midBoostButton().addListener (this);
    addAndMakeVisible (midBoostButton());
    BMColours::styleTextButton (twoKHz, "2 kHz");
    BMColours::styleTextButton (sevenKHzButton(), "7 kHz");
    twoKHz.setClickingTogglesState (true);
    // 2 kHz has no row in the sheet. Choosing it switches the bound 7 kHz button off through the
    // radio group.
    twoKHz.setRadioGroupId (RadioGroupIds::forGroup (0), juce::sendNotification);
    sevenKHzButton().setRadioGroupId (RadioGroupIds::forGroup (0), juce::sendNotification);
    addAndMakeVisible (twoKHz);
    addAndMakeVisible (sevenKHzButton());
    twoKHz.setEnabled (midBoostButton().getToggleState());
    sevenKHzButton().setEnabled (midBoostButton().getToggleState());

    BMColours::styleTextButton (hpfButton(), "HPF");
    hpfButton().addListener (this);
    addAndMakeVisible (hpfButton());
    auto& menu = hpfFreq();
    // Gives 19 items whose ids are the frequencies themselves, while the parameter counts steps
    // from 0. Step 8 is therefore the item at index 8, 20 + 8 * 10 = 100 Hz. Selection below goes
    // by index, not by id.
    for (int hz = 20; hz <= 200; hz += 10)
        menu.addItem (juce::String (hz) + " Hz", hz);
    // The items arrive after the menu was bound: show the parameter's step now.
    if (auto* p = params[12])
        menu.setSelectedItemIndex (juce::roundToInt (p->convertFrom0to1 (p->getValue())), juce::dontSendNotification);
    addAndMakeVisible (menu);
    menu.setEnabled (hpfButton().getToggleState());

    BMColours::styleTextButton (grRangeButton(), "GR Range");
    grRangeButton().addListener (this);
    addAndMakeVisible (grRangeButton());
    giveTextBox (grRangeValue(), " dB");
    grRangeValue().addListener (this);
    addAndMakeVisible (grRangeValue());
    grRangeValue().setEnabled (grRangeButton().getToggleState());

    // Taken even when LINK is off, because a page that opens with LINK already on gets no click to
    // set them. This has to follow the creation of the sheet, whose knobs supply the values.
    takeReferences();
    showMarker();
}

LimiterTab::~LimiterTab()
{
    // The M/S button belongs to the panel and would otherwise keep a pointer to a destroyed page.
    midSide.removeListener (this);
}

juce::Slider& LimiterTab::knob (Knob k) const { return sheet.get<juce::Slider> ((size_t) knobRows[k]); }
juce::Slider& LimiterTab::grRangeValue() const { return sheet.get<juce::Slider> (grValueRow); }
juce::Button& LimiterTab::linkButton() const { return sheet.get<juce::Button> (linkRow); }
juce::Button& LimiterTab::irelButton() const { return sheet.get<juce::Button> (irelRow); }
juce::Button& LimiterTab::midBoostButton() const { return sheet.get<juce::Button> (midBoostRow); }
juce::Button& LimiterTab::sevenKHzButton() const { return sheet.get<juce::Button> (sevenRow); }
juce::Button& LimiterTab::hpfButton() const { return sheet.get<juce::Button> (hpfRow); }
juce::ComboBox& LimiterTab::hpfFreq() const { return sheet.get<juce::ComboBox> (hpfFreqRow); }
juce::Button& LimiterTab::grRangeButton() const { return sheet.get<juce::Button> (grRangeRow); }

void LimiterTab::resized()
{
    auto& in = knob (inputGain);
    auto& out = knob (outputGain);
    auto& rel = knob (release);
    // The top row runs left to right in steps of 120, at x = 90, 210, 330, 450 and 570. Each knob
    // is placed from the previous one, so the order of these calls matters.
    in.setBounds (knobBounds (in, 90, 33));
    out.setBounds (knobBounds (out, in.getX() + 120, 33));
    knob (attack).setBounds (knobBounds (knob (attack), out.getX() + 120, 33));
    knob (width).setBounds (knobBounds (knob (width), knob (attack).getX() + 120, 33));
    rel.setBounds (knobBounds (rel, knob (width).getX() + 120, 33));
    linkButton().setBounds (in.getX() + 60, in.getBottom() + 12, 70, 25);
    const int fw = static_cast<SliderCustom&> (rel).getFrameWidth();
    irelButton().setBounds (rel.getX() + 1, rel.getBottom() + 12, fw + 25, 25);
    sidechain.setBounds (40, irelButton().getBottom() + 40, 75, 25);
    midBoostButton().setBounds (sidechain.getRight() + 10, sidechain.getY(), 130, 25);
    twoKHz.setBounds (midBoostButton().getX(), midBoostButton().getBottom() + 5, 60, 25);
    sevenKHzButton().setBounds (twoKHz.getRight() + 10, twoKHz.getY(), 60, 25);
    hpfButton().setBounds (midBoostButton().getRight() + 30, sidechain.getY(), 100, 25);
    hpfFreq().setBounds (hpfButton().getX(), hpfButton().getBottom() + 5, 100, 25);
    grRangeButton().setBounds (hpfButton().getRight() + 72, hpfButton().getY(), 90, 25);
    // Shares its x with Release rather than following the GR Range button, and starts 12 pixels
    // above the side-chain row to fit the taller knob.
    grRangeValue().setBounds (knobBounds (grRangeValue(), rel.getX(), irelButton().getBottom() + 28));
}

void LimiterTab::paint (juce::Graphics& g)
{
    // A bracket from under Input Gain to under Output Gain, broken around LINK.
    const auto& in = knob (inputGain);
    const auto& out = knob (outputGain);
    const auto& link = linkButton();
    // The horizontal part lies 25 below the knob, level with the middle of LINK, which starts 12
    // below and is 25 high. With resized()'s positions it runs from 125 to 145 and from 225 to
    // 245, leaving 5 pixels on each side of the button.
    const float b = (float) in.getBottom();
    const float left = (float) in.getX() + 35.0f;
    const float right = (float) out.getX() + 35.0f;
    g.setColour (BMColours::caption);
    g.drawLine (left, b + 5.0f, left, b + 25.0f, 1.0f);
    g.drawLine (left, b + 25.0f, (float) link.getX() - 5.0f, b + 25.0f, 1.0f);
    g.drawLine ((float) link.getRight() + 5.0f, b + 25.0f, right, b + 25.0f, 1.0f);
    g.drawLine (right, b + 25.0f, right, b + 5.0f, 1.0f);
}

void LimiterTab::buttonClicked (juce::Button* button)
{
    if (button == &linkButton())
    {
        // Switching LINK on makes the present gains the new starting point, so neither knob jumps.
        // Switching it off leaves the old references unused until the next time.
        if (linkButton().getToggleState())
            takeReferences();
    }
    else if (button == &irelButton())
    {
        knob (release).setEnabled (! irelButton().getToggleState());
    }
    else if (button == &midSide)
    {
        knob (width).setEnabled (midSide.getToggleState());
    }
    else if (button == &midBoostButton())
    {
        const bool on = midBoostButton().getToggleState();
        twoKHz.setEnabled (on);
        sevenKHzButton().setEnabled (on);
    }
    else if (button == &hpfButton())
    {
        hpfFreq().setEnabled (hpfButton().getToggleState());
    }
    else if (button == &grRangeButton())
    {
        grRangeValue().setEnabled (grRangeButton().getToggleState());
    }
}

void LimiterTab::sliderValueChanged (juce::Slider* slider)
{
    // This is the partner's notification arriving inside setValue(). It has to be sent
    // synchronously: a later one would arrive after the guard had reset the flag and would move
    // the first knob again.
    if (linking)
        return;
    auto& in = knob (inputGain);
    auto& out = knob (outputGain);
    const bool linked = linkButton().getToggleState();
    if (slider == &in)
    {
        if (linked)
        {
            // The partner is set with notification, so its parameter and the
            // rack follow what it shows.
            const juce::ScopedValueSetter<bool> guard (linking, true);
            // Keeps the sum of both gains at its reference value: from 2 and -1 dB, moving the
            // input to 5 gives -1 - (5 - 2) = -4 dB. Working from fixed references means that a
            // partner stopped at the end of its range regains the right value when the knob comes
            // back.
            out.setValue (outputReference - (in.getValue() - inputReference), juce::sendNotificationSync);
        }
        showMarker();
    }
    else if (slider == &out && linked)
    {
        const juce::ScopedValueSetter<bool> guard (linking, true);
        // The same rule in the other direction: from references 2 and -1 dB, moving the output to
        // 0 gives 2 - (0 + 1) = 1 dB.
        in.setValue (inputReference - (out.getValue() - outputReference), juce::sendNotificationSync);
    }
}

void LimiterTab::takeReferences()
{
    // Both values are stored together, since the linking sums need a pair from the same moment.
    inputReference = knob (inputGain).getValue();
    outputReference = knob (outputGain).getValue();
}

void LimiterTab::showMarker()
{
    const auto gain = (float) knob (inputGain).getValue();
    // Either meter may be null on its own, so each one is checked.
    for (auto* meter : { in1, in2 })
        if (meter != nullptr)
            meter->setMarker (gain);
}
