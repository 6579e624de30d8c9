/*
 * Shows a stepped value twice: as a frame of the knob strip and as a text from the list given at
 * construction. Two constructors take the two list kinds, and usesCodes then decides which list is
 * read, while the other stays empty. paint derives the frame from the value, valueChanged the
 * text.
 */
#include "BricSliderContinuous.h"

#include <cmath>

BricSliderContinuous::BricSliderContinuous (juce::AudioProcessorValueTreeState& store, const juce::String& parameterID,
                                            const juce::String& picturePath, std::vector<std::string> texts)
    : SliderCustom (store, parameterID, picturePath, numKnobFrames), labels (std::move (texts)), usesCodes (false)
{
    initLabel();
}

BricSliderContinuous::BricSliderContinuous (juce::AudioProcessorValueTreeState& store, const juce::String& parameterID,
                                            const juce::String& picturePath, std::vector<rkw::LabelCode> codes)
    : SliderCustom (store, parameterID, picturePath, numKnobFrames), labelCodes (std::move (codes)), usesCodes (true)
{
    initLabel();
}

void BricSliderContinuous::initLabel()
{
    label.setFont (juce::Font (15.0f, juce::Font::plain));
    label.setColour (juce::Label::textColourId, juce::Colour (0xFFFF0000));
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
    // front() on an empty list is undefined, so an empty one leaves the label blank.
    if (getNumSteps() > 0)
        label.setText (usesCodes ? juce::String (labelCodes.front().label) : juce::String (labels.front()),
                       juce::dontSendNotification);
}

void BricSliderContinuous::resized()
{
    label.setBounds (0, getFrameHeight() - 8, 60, 20);
}

void BricSliderContinuous::paint (juce::Graphics& g)
{
    applyDisabledLook();
    if (g.getClipBounds().isEmpty())
        return;
    const auto span = getMaximum() - getMinimum();
    // A zero span would divide by zero, so it rests on frame 0. In a range of 0 to 20, value 5
    // gives 0.25 * 89 = 22.25, frame 22.
    const auto position = span > 0.0 ? (getValue() - getMinimum()) / span : 0.0;
    drawFrame (g, (int) std::round (position * (numKnobFrames - 1)), 0, 0);
}

void BricSliderContinuous::valueChanged()
{
    // The value itself is the index, with no minimum subtracted.
    const auto i = (int) getValue();
    if (i < 0 || (std::size_t) i >= getNumSteps())
        return;
    const auto text = usesCodes ? juce::String (labelCodes[(std::size_t) i].label) : juce::String (labels[(std::size_t) i]);
    label.setText (text, juce::dontSendNotification);
}
