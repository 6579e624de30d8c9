#pragma once

namespace juce { class Button; }

// A left/right pair of toggle buttons that the link modes couple; inverted
// keeps the two opposite in Relative mode.
struct ButtonLink
{
    juce::Button* a = nullptr;
    juce::Button* b = nullptr;
    bool inverted = false;
};
