/*
 * Draws the frame that matches the slider's value and moves the value on by one for a left click.
 */
#include "SwitchDiscrete.h"

#include "SliderDiscrete.h"

void SwitchDiscrete::paint (juce::Graphics& g)
{
    applyDisabledLook();
    drawFrame (g, SliderDiscrete::frameForValue (getValue(), numFrames), 0, 0);
}

void SwitchDiscrete::mouseDown (const juce::MouseEvent& e)
{
    if (isEnabled() && e.mods.isLeftButtonDown())
    {
        const double value = getValue();
        // With 3 frames, successive clicks give 1, 2 and then 0 again.
        setValue (value == (double) (numFrames - 1) ? 0.0 : value + 1.0, juce::sendNotificationAsync);
    }
    juce::Slider::mouseDown (e);
}

void SwitchDiscrete::mouseDrag (const juce::MouseEvent&)
{
}
