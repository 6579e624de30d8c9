#pragma once

#include <juce_graphics/juce_graphics.h>

// A seven-segment display typeface drawn from segment outlines: the digits,
// the colon and the minus sign; any other character is blank.
class SevenSegmentFont
{
public:
    static juce::Typeface::Ptr createTypeface();

    // Which of the segments a to g (bits 0 to 6) a digit lights.
    static int segmentsOf (int digit);
};
