#pragma once

#include <juce_graphics/juce_graphics.h>

// The limiter panel's palette (ARGB).
namespace BMColours
{
// Grey 0xff808080 brightened by 0.1 and cyan brightened by 0.4.
inline const juce::Colour buttonTextOff { 0xff8b8b8bu };
inline const juce::Colour buttonTextOn { 0xff48ffffu };
inline const juce::Colour tabText { 0x99ffffffu };
inline const juce::Colour caption { 0xffd3d3d3u };

inline void styleTextButton (juce::Button& b, const juce::String& text)
{
    b.setButtonText (text);
    b.setColour (juce::TextButton::textColourOffId, buttonTextOff);
    b.setColour (juce::TextButton::textColourOnId, buttonTextOn);
}
}
