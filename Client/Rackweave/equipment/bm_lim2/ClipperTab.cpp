/*
 * Builds the clipper page from a five-row sheet whose widgets are bound to parameters 28 to 32,
 * and adds name labels and a readout that shows the Mix value as a time. The constructor styles
 * the widgets, registers the page as their listener and sets the first readout and enabled states
 * itself. Afterwards a Mix change refreshes the readout, and a click on Clipper enables or
 * disables the other controls. resized() computes the positions, since the knobs' sizes depend on
 * their frame pictures.
 */
#include "ClipperTab.h"

#include "BMColours.h"
#include "BMSheetTags.h"
#include "Session.h"
#include "SliderCustom.h"

namespace
{
using R = PanelSheetRow;
const char* const knobStrip = "BM_LIM2/knob_90f.png";

// The control column indexes the parameter list, so these numbers have to follow that list's
// order. The knob rows give no size; resized() works it out from the frame size.
const std::vector<PanelSheetRow> sheetRows = {
    // kind                control meter picture    frames x    y    w    h
    { R::textButton,       28,     -1,   "",        0,     70,  20,  80,  25 },   // Clipper
    { R::sliderContinuous, 29,     -1,   knobStrip, 90,    200, 95 },             // Clipper Mix
    { R::sliderContinuous, 30,     -1,   knobStrip, 90,    0,   95 },             // Clipper Trim
    { R::textButton,       31,     -1,   "",        0,     540, 85,  100, 25 },   // Clipper Saturation
    { R::textButton,       32,     -1,   "",        0,     540, 140, 100, 25 },   // Clipper Hard Clip
};
// Indexes into sheetRows for the accessors below. A row added or moved there must be moved here
// too, or an accessor fetches the wrong widget.
enum Row { clipperRow, mixRow, trimRow, saturationRow, hardClipRow };

// The mix as the clipper's time, index = the Mix value.
const char* const times[] = {
    "0.0 ms",   "0.1 ms",   "0.2 ms",   "0.3 ms",   "0.4 ms",   "0.5 ms",   "0.6 ms",   "0.7 ms",   "0.8 ms",
    "0.9 ms",   "1.3 ms",   "1.8 ms",   "2.2 ms",   "2.5 ms",   "2.9 ms",   "3.4 ms",   "3.8 ms",   "4.3 ms",
    "4.9 ms",   "5.4 ms",   "6.0 ms",   "6.6 ms",   "7.3 ms",   "7.9 ms",   "8.6 ms",   "9.4 ms",   "10.1 ms",
    "10.9 ms",  "11.8 ms",  "12.6 ms",  "13.5 ms",  "14.4 ms",  "15.4 ms",  "16.3 ms",  "17.3 ms",  "18.4 ms",
    "19.4 ms",  "20.5 ms",  "21.7 ms",  "22.8 ms",  "24.0 ms",  "25.2 ms",  "26.5 ms",  "27.2 ms",  "29.0 ms",
    "30.4 ms",  "31.7 ms",  "33.1 ms",  "34.6 ms",  "36.0 ms",  "37.5 ms",  "39.0 ms",  "40.6 ms",  "42.1 ms",
    "43.7 ms",  "45.4 ms",  "47.0 ms",  "48.7 ms",  "50.5 ms",  "52.2 ms",  "54.0 ms",  "55.8 ms",  "57.7 ms",
    "58.5 ms",  "61.4 ms",  "63.4 ms",  "65.3 ms",  "67.3 ms",  "69.4 ms",  "71.4 ms",  "73.5 ms",  "75.6 ms",
    "77.8 ms",  "79.9 ms",  "82.1 ms",  "84.4 ms",  "86.6 ms",  "88.9 ms",  "91.3 ms",  "93.6 ms",  "96.0 ms",
    "98.4 ms",  "100.9 ms", "103.3 ms", "105.8 ms", "108.4 ms", "110.9 ms", "113.5 ms", "116.2 ms", "118.8 ms",
    "121.5 ms", "124.2 ms", "127.0 ms", "129.7 ms", "132.5 ms", "135.4 ms", "138.2 ms", "141.1 ms", "144.1 ms",
    "150.0 ms", "CLIP ONLY",
};

// The extra 25 pixels of width match the text box set in nameAndTextBox(), and the extra 40 of
// height leave room for that box, 25 high, below the picture. The cast requires the sheet to have
// built the knob as a SliderCustom.
juce::Rectangle<int> knobBounds (const juce::Slider& s, int x, int y)
{
    const auto& c = static_cast<const SliderCustom&> (s);
    return { x, y, c.getFrameWidth() + 25, c.getFrameHeight() + 40 };
}

void nameAndTextBox (juce::Label& label, const char* name, juce::Slider& knob, const char* suffix)
{
    label.setText (name, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::horizontallyCentred);
    // An attached label follows its knob, here above it because of the false, so resized() places
    // neither name label.
    label.attachToComponent (&knob, false);
    const int fw = static_cast<SliderCustom&> (knob).getFrameWidth();
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, fw + 25, 25);
    knob.setTextValueSuffix (suffix);
}
}

ClipperTab::ClipperTab (rkw::Session& session, const ParameterList& params)
    : mixTimes (times, (int) std::size (times)), sheet (session.getParameterStore(), params, sheetRows)
{
    BMSheetTags::tagWithParameterIds (sheet, params);

    BMColours::styleTextButton (clipperButton(), "Clipper");
    clipperButton().addListener (this);
    addAndMakeVisible (clipperButton());

    nameAndTextBox (mixName, "Mix", mixKnob(), " %");
    mixKnob().addListener (this);
    addAndMakeVisible (mixKnob());
    mixValue.setColour (juce::Label::outlineColourId, juce::Colour (0xff808080u));
    mixValue.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    mixValue.setJustificationType (juce::Justification::horizontallyCentred);
    mixValue.setFont (juce::Font (12.0f, juce::Font::plain));
    // The listener only reports later changes, so the readout takes the knob's present value here.
    mixValue.setText (mixText (mixKnob().getValue()), juce::dontSendNotification);
    addAndMakeVisible (mixValue);

    nameAndTextBox (trimName, "Trim", trimKnob(), " dB");
    trimKnob().addListener (this);
    addAndMakeVisible (trimKnob());

    BMColours::styleTextButton (saturationButton(), "Saturation");
    saturationButton().addListener (this);
    addAndMakeVisible (saturationButton());
    BMColours::styleTextButton (hardClipButton(), "Hard Clip");
    hardClipButton().addListener (this);
    addAndMakeVisible (hardClipButton());

    // Comes last because it reads the Clipper button's state and applies it to the widgets set up
    // above.
    updateEnabledStates();
}

ClipperTab::~ClipperTab() = default;

juce::Button& ClipperTab::clipperButton() const { return sheet.get<juce::Button> (clipperRow); }
juce::Slider& ClipperTab::mixKnob() const { return sheet.get<juce::Slider> (mixRow); }
juce::Slider& ClipperTab::trimKnob() const { return sheet.get<juce::Slider> (trimRow); }
juce::Button& ClipperTab::saturationButton() const { return sheet.get<juce::Button> (saturationRow); }
juce::Button& ClipperTab::hardClipButton() const { return sheet.get<juce::Button> (hardClipRow); }

void ClipperTab::resized()
{
    // The Clipper button must be placed first, since the rest hangs from its bottom edge at 45:
    // the knobs land at y 95, Saturation at 85 and Hard Clip at 140. Trim also needs Mix placed
    // before it, as its x is the right edge of Mix plus 80.
    clipperButton().setBounds (70, 20, 80, 25);
    mixKnob().setBounds (knobBounds (mixKnob(), 200, clipperButton().getBottom() + 50));
    mixValue.setBounds (mixKnob().getX(), mixKnob().getBottom() + 10, mixKnob().getWidth(), 25);
    trimKnob().setBounds (knobBounds (trimKnob(), mixKnob().getRight() + 80, clipperButton().getBottom() + 50));
    saturationButton().setBounds (540, clipperButton().getBottom() + 40, 100, 25);
    hardClipButton().setBounds (saturationButton().getX(), saturationButton().getBottom() + 30, 100, 25);
}

void ClipperTab::buttonClicked (juce::Button* button)
{
    if (button == &clipperButton())
        updateEnabledStates();
}

void ClipperTab::sliderValueChanged (juce::Slider* slider)
{
    // Trim changes need no work here, because its own text box shows the value.
    if (slider == &mixKnob())
        mixValue.setText (mixText (mixKnob().getValue()), juce::dontSendNotification);
}

juce::String ClipperTab::mixText (double value) const
{
    // Limiting comes before the cast so that a huge value cannot overflow int. The cast drops the
    // fraction: 50.9 reads entry 50, "37.5 ms", and 100 reads the last entry, "CLIP ONLY". From
    // 101 up, or at -1 and below, the text is empty.
    const int index = (int) juce::jlimit (-1.0, 1.0e6, value);
    return index >= 0 && index < mixTimes.size() ? mixTimes[index] : juce::String();
}

void ClipperTab::updateEnabledStates()
{
    // The Clipper button itself stays out of the list, otherwise switching it off would leave no
    // way to click it on again.
    const bool on = clipperButton().getToggleState();
    for (juce::Component* c : { (juce::Component*) &mixKnob(), (juce::Component*) &mixValue,
                                (juce::Component*) &trimKnob(), (juce::Component*) &saturationButton(),
                                (juce::Component*) &hardClipButton() })
        c->setEnabled (on);
}
