#pragma once

#include "SliderCustom.h"

// A knob with many positions: the frame follows the value across the whole range.
class SliderContinuous : public SliderCustom
{
public:
    using SliderCustom::SliderCustom;

    // The frame that the value shows: round((value - start) / (end - start) * (N - 1)),
    // halves away from zero; 0 for a range of zero width; -1 when none applies.
    int getFrameIndex() const;

    void paint (juce::Graphics& g) override;
};
