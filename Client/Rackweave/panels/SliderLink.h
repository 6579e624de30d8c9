#pragma once

namespace juce { class Slider; }

// A left/right pair of sliders that the link modes couple: a is the left
// channel's control, b the right one's; offset is b - a in Relative mode.
struct SliderLink
{
    juce::Slider* a = nullptr;
    juce::Slider* b = nullptr;
    float offset = 0.0f;
};
