#pragma once

#include "FillBitMapDesc.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// A bar of vector-drawn segments, each lit by one bit of a segment mask.
class FillBitMapIndicator : public juce::Component
{
public:
    // The description must outlive the bar.
    FillBitMapIndicator (int meterIndex, const FillBitMapDesc* desc);

    // Stores the mask and repaints when it changed.
    void setBits (int32_t newBits);
    int32_t getBits() const { return bits; }
    int getMeterIndex() const { return meterIndex; }
    const std::vector<juce::Rectangle<int>>& getSegmentRects() const { return rects; }

    // Whether segment i is lit and the bit it shows.
    int bitOfSegment (int segment) const;
    bool isSegmentLit (int segment) const;

    void paint (juce::Graphics& g) override;

    int meterIndex;
    int32_t bits = 0;

private:
    const FillBitMapDesc* desc;
    std::vector<juce::Rectangle<int>> rects;
};
