#pragma once

#include <juce_graphics/juce_graphics.h>

// Maps a typeface name the text asks for onto one this machine has, so that text
// never renders blank: the face itself, else "Liberation Sans", else "DejaVu Sans".
class TypefaceResolver
{
public:
    static juce::String resolve (const juce::String& wantedFace);
};
