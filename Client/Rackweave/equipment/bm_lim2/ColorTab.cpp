/*
 * Builds the COLOR page on a PanelSheet, which creates the parameter-bound widgets from a table,
 * then styles, places and links them. Mid and Even are plain buttons outside the sheet, and radio
 * groups pair them with the bound Side and Odd. A click on Color, Link M/S or the panel's M/S
 * button leads to updateEnabledStates(), which works out the page's enabled states afresh. A knob
 * movement leads to sliderValueChanged(), which rewrites that knob's readout. The M/S button
 * belongs to the caller and must outlive the page.
 */
#include "ColorTab.h"

#include "BMColours.h"
#include "BMSheetTags.h"
#include "RadioGroupIds.h"
#include "Session.h"
#include "SliderCustom.h"

namespace
{
using R = PanelSheetRow;
const char* const knobStrip = "BM_LIM2/knob_90f.png";

// Bound widgets in creation order; positions that depend on the page's width
// or on other widgets are set in resized().
const std::vector<PanelSheetRow> sheetRows = {
    // kind                control meter picture    frames x   y    w   h
    { R::textButton,       15,     -1,   "",        0,     70, 20,  80, 25 },   // Color
    { R::textButton,       16,     -1,   "",        0,     150, 105, 80, 25 },  // Harm A
    { R::sliderContinuous, 17,     -1,   knobStrip, 90,    0,  0 },             // OddA Drive
    { R::sliderContinuous, 18,     -1,   knobStrip, 90,    0,  0 },             // OddA Freq
    { R::sliderContinuous, 19,     -1,   knobStrip, 90,    0,  0 },             // OddA Mix
    { R::textButton,       20,     -1,   "",        0,     0,  105, 80, 25 },   // Harm B
    { R::sliderContinuous, 21,     -1,   knobStrip, 90,    0,  0 },             // OddB Drive
    { R::sliderContinuous, 22,     -1,   knobStrip, 90,    0,  0 },             // OddB Freq
    { R::sliderContinuous, 23,     -1,   knobStrip, 90,    0,  0 },             // OddB Mix
    { R::textButton,       24,     -1,   "",        0,     0,  20,  80, 25 },   // Color M/S ("Side")
    { R::textButton,       25,     -1,   "",        0,     0,  0,   80, 25 },   // Color Focus
    { R::textButton,       26,     -1,   "",        0,     0,  20,  80, 25 },   // Color M/S Link
    { R::textButton,       27,     -1,   "",        0,     0,  0,   80, 25 },   // OddB Odd/Even ("Odd")
};
// Positions in sheetRows, used as indices for sheet.get(). The names must keep the table's order:
// a row inserted in only one of the two makes the later accessors fetch the wrong widget.
enum Row { color, harmARow, driveARow, freqARow, mixARow, harmBRow, driveBRow, freqBRow, mixBRow, side, focus, linkRow, odd };
// Turns a ColorTab::Knob into its row, since buttons lie between the knobs in the table: freqB is
// knob 4, and knobRows[4] is freqBRow, row 7.
constexpr int knobRows[] = { driveARow, freqARow, mixARow, driveBRow, freqBRow, mixBRow };
const char* const knobNames[] = { "Drive", "Freq", "Mix", "Drive", "Freq", "Mix" };

bool isFreq (int k)
{
    return k == ColorTab::freqA || k == ColorTab::freqB;
}
}

ColorTab::ColorTab (rkw::Session& session, const ParameterList& params, juce::Button& midSideButton)
    : frequencies ({ "20 Hz",   "25 Hz",   "32 Hz",   "40 Hz",   "50 Hz",   "63 Hz",   "80 Hz",   "100 Hz",
                     "125 Hz",  "160 Hz",  "200 Hz",  "250 Hz",  "315 Hz",  "400 Hz",  "500 Hz",  "630 Hz",
                     "800 Hz",  "1.0 kHz", "1.2 kHz", "1.6 kHz", "2.0 kHz", "2.5 kHz", "3.2 kHz", "4.0 kHz",
                     "5.0 kHz", "6.3 kHz", "8.0 kHz", "10 kHz",  "12 kHz",  "16 kHz",  "20 kHz" }),
      sheet (session.getParameterStore(), params, sheetRows),
      midSide (midSideButton)
{
    BMSheetTags::tagWithParameterIds (sheet, params);
    midSide.addListener (this);

    BMColours::styleTextButton (colorButton(), "Color");
    colorButton().addListener (this);
    addAndMakeVisible (colorButton());

    // Sets up one section from its button and three consecutive knobs, so driveA covers knobs 0 to
    // 2 and driveB covers 3 to 5. The Knob enum must keep each section's three knobs together for
    // this to work.
    const auto addSection = [this] (juce::Button& harm, const char* name, int firstKnob) {
        BMColours::styleTextButton (harm, name);
        addAndMakeVisible (harm);
        for (int k = firstKnob; k < firstKnob + 3; ++k)
        {
            auto& nameLabel = nameLabels[(size_t) k];
            auto& knobWidget = knob ((Knob) k);
            nameLabel.setText (knobNames[k], juce::dontSendNotification);
            nameLabel.setJustificationType (juce::Justification::horizontallyCentred);
            // An attached label follows its knob's position, parent and visibility, so resized()
            // does not place the name labels and they are not added to the page here.
            nameLabel.attachToComponent (&knobWidget, false);
            knobWidget.addListener (this);
            addAndMakeVisible (knobWidget);

            auto& value = valueLabels[(size_t) k];
            // White darkened twice by 0.4.
            value.setColour (juce::Label::outlineColourId, juce::Colour (0xff828282u));
            value.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
            value.setJustificationType (juce::Justification::horizontallyCentred);
            value.setFont (juce::Font (12.0f, juce::Font::plain));
            // The listener hears only later changes, so the handler is called directly to fill the
            // readout from the value the knob already has.
            sliderValueChanged (&knobWidget);
            addAndMakeVisible (value);
        }
    };
    addSection (harmA(), "Harm A", driveA);
    addSection (harmB(), "Harm B", driveB);

    BMColours::styleTextButton (linkButton(), "Link M/S");
    linkButton().addListener (this);
    linkButton().setClickingTogglesState (true);
    addAndMakeVisible (linkButton());

    // Mid has no row in the sheet. Choosing it switches Side off through the radio group, and Side
    // is the one tied to a parameter.
    BMColours::styleTextButton (mid, "Mid");
    mid.setClickingTogglesState (true);
    mid.setRadioGroupId (RadioGroupIds::forGroup (0), juce::sendNotification);
    addAndMakeVisible (mid);
    BMColours::styleTextButton (sideButton(), "Side");
    sideButton().setRadioGroupId (RadioGroupIds::forGroup (0), juce::sendNotification);
    addAndMakeVisible (sideButton());
    BMColours::styleTextButton (focusButton(), "Focus");
    addAndMakeVisible (focusButton());
    BMColours::styleTextButton (even, "Even");
    even.setClickingTogglesState (true);
    // JUCE radio groups work among children of one parent, so this pair needs a different number
    // from Mid and Side on the same page.
    even.setRadioGroupId (RadioGroupIds::forGroup (1), juce::sendNotification);
    addAndMakeVisible (even);
    BMColours::styleTextButton (oddButton(), "Odd");
    oddButton().setRadioGroupId (RadioGroupIds::forGroup (1), juce::sendNotification);
    addAndMakeVisible (oddButton());

    updateEnabledStates();
}

ColorTab::~ColorTab()
{
    // The page's own widgets go with it, but this button lives on in the panel and would keep a
    // dangling pointer to the page.
    midSide.removeListener (this);
}

juce::Button& ColorTab::colorButton() const { return sheet.get<juce::Button> (color); }
juce::Button& ColorTab::harmA() const { return sheet.get<juce::Button> (harmARow); }
juce::Button& ColorTab::harmB() const { return sheet.get<juce::Button> (harmBRow); }
juce::Button& ColorTab::sideButton() const { return sheet.get<juce::Button> (side); }
juce::Button& ColorTab::focusButton() const { return sheet.get<juce::Button> (focus); }
juce::Button& ColorTab::linkButton() const { return sheet.get<juce::Button> (linkRow); }
juce::Button& ColorTab::oddButton() const { return sheet.get<juce::Button> (odd); }
juce::Slider& ColorTab::knob (Knob k) const { return sheet.get<juce::Slider> ((size_t) knobRows[k]); }

void ColorTab::resized()
{
    const int w = getWidth();
    const auto placeKnob = [this] (Knob k, int x) {
        // The cast is unchecked, so each knob row must yield a SliderCustom. Its frame size, not a
        // constant, sets the bounds.
        auto& s = static_cast<SliderCustom&> (knob (k));
        s.setBounds (x, 170, s.getFrameWidth(), s.getFrameHeight());
        valueLabels[(size_t) k].setBounds (s.getX(), s.getBottom() + 10, s.getFrameWidth(), 25);
    };
    colorButton().setBounds (70, 20, 80, 25);
    harmA().setBounds (150, 105, 80, 25);
    placeKnob (driveA, harmA().getX() - 80);
    placeKnob (freqA, harmA().getX() + 20);
    placeKnob (mixA, harmA().getX() + 120);
    // Mirrors Harm A, whose right edge is at 150 + 80 = 230: this leaves 150 pixels free on the
    // right, where Even and Odd are stacked.
    harmB().setBounds (w - 230, 105, 80, 25);
    even.setBounds (harmB().getRight() + 10, harmB().getY() - 15, 80, 25);
    oddButton().setBounds (harmB().getRight() + 10, even.getBottom() + 5, 80, 25);
    placeKnob (driveB, harmB().getX() - 80);
    placeKnob (freqB, harmB().getX() + 20);
    placeKnob (mixB, harmB().getX() + 120);
    // Three buttons of 80 with two gaps of 10 take 260 pixels, so starting 130 left of the middle
    // centres the row. Each button is placed from the one before, so the order matters.
    linkButton().setBounds (w / 2 - 130, 20, 80, 25);
    mid.setBounds (linkButton().getRight() + 10, 20, 80, 25);
    sideButton().setBounds (mid.getRight() + 10, 20, 80, 25);
    focusButton().setBounds (mid.getX(), mid.getBottom() + 10, 80, 25);
}

void ColorTab::buttonClicked (juce::Button* button)
{
    if (button == &colorButton() || button == &midSide || button == &linkButton())
        updateEnabledStates();
}

void ColorTab::sliderValueChanged (juce::Slider* slider)
{
    for (int k = 0; k < numKnobs; ++k)
    {
        auto& s = knob ((Knob) k);
        if (slider != &s)
            continue;
        auto& label = valueLabels[(size_t) k];
        if (isFreq (k))
            label.setText (frequencyText (s.getValue()), juce::dontSendNotification);
        else
            setAmountText (label, s);
    }
}

void ColorTab::updateEnabledStates()
{
    const bool c = colorButton().getToggleState();
    const bool ms = midSide.getToggleState();
    linkButton().setEnabled (c && ms);
    // Mid, Side and Focus apply only while the two channels are set separately: with Color and M/S
    // on they are enabled when Link M/S is off, and disabled once it is on.
    const bool single = c && ms && ! linkButton().getToggleState();
    mid.setEnabled (single);
    sideButton().setEnabled (single);
    focusButton().setEnabled (single);
    harmA().setEnabled (c);
    harmB().setEnabled (c);
    for (int k = 0; k < numKnobs; ++k)
    {
        knob ((Knob) k).setEnabled (c);
        valueLabels[(size_t) k].setEnabled (c);
    }
    even.setEnabled (c);
    oddButton().setEnabled (c);
}

void ColorTab::setAmountText (juce::Label& label, juce::Slider& knobWidget)
{
    const double value = knobWidget.getValue();
    // The cast drops the fraction before the multiplication, so the readout moves in steps of 5:
    // 7.9 gives "35 %", 0.9 still gives "MIN" and 20 gives "MAX". The limits keep both the cast
    // and the product within int.
    const int n = 5 * (int) juce::jlimit (-1.0e6, 1.0e6, value);
    const juce::String text = n == 0 ? juce::String ("MIN") : n == 100 ? juce::String ("MAX") : juce::String (n) + " %";
    label.setText (text, juce::dontSendNotification);
}

juce::String ColorTab::frequencyText (double value) const
{
    // The value is a position in the list with its fraction dropped: 17.0 gives "1.0 kHz". The
    // limits keep the cast within int while leaving -1 and large values outside the list, so they
    // give an empty string.
    const int index = (int) juce::jlimit (-1.0, 1.0e6, value);
    return index >= 0 && index < frequencies.size() ? frequencies[index] : juce::String();
}
