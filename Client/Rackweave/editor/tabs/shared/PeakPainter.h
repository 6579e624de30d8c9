#pragma once

#include "PeakData.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Draws a channel's peak points as a waveform; shared by the SOURCE tab's
// channel rows and the BOUNCE tab's preview.
class PeakPainter
{
public:
    // One pixel column per step over widthScale of the area's width, each the
    // min/max span of the peak point that falls on it; nothing for no points.
    static void drawPeaks (juce::Graphics& g, juce::Rectangle<int> area, const std::vector<rkw::MinMax>& peaks,
                           juce::Colour colour, float widthScale);
};
