/*
 * Shows the frame numbered by the value's whole part, so 2.9 shows frame 2.
 */
#include "SliderDiscrete.h"

#include <cmath>

int SliderDiscrete::frameForValue (double value, int frameCount)
{
    if (! std::isfinite (value))
        return -1;
    // Truncating -0.5 gives negative zero, which is not below 0, so it still shows frame 0; -1.0
    // is rejected.
    const double whole = std::trunc (value);
    if (whole < 0.0 || whole >= (double) frameCount)
        return -1;
    return (int) whole;
}

void SliderDiscrete::stepDown()
{
    const double value = getValue();
    if (value > 0.0)
        setValue (value - 1.0, juce::sendNotification);
}

void SliderDiscrete::paint (juce::Graphics& g)
{
    applyDisabledLook();
    drawFrame (g, frameForValue (getValue(), numFrames), 0, 0);
}
