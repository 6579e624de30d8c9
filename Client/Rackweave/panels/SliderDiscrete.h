#pragma once

#include "SliderCustom.h"

// A stepped knob or rotary switch dragged by the mouse: frame = the value truncated.
class SliderDiscrete : public SliderCustom
{
public:
    using SliderCustom::SliderCustom;

    // Lowers the value by 1 when it is above 0 (the panels' step-down buttons).
    void stepDown();

    // The value truncated towards zero; -1 when that is no frame of the strip.
    static int frameForValue (double value, int numFrames);

    void paint (juce::Graphics& g) override;
};
