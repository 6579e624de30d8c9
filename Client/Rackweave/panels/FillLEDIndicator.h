#pragma once

#include "FillLEDDesc.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A vector-drawn lamp whose brightness is its alpha byte.
class FillLEDIndicator : public juce::Component
{
public:
    // The description must outlive the lamp.
    FillLEDIndicator (int meterIndex, const FillLEDDesc* desc);

    // A reading 0..1 as the alpha byte (non-finite counts as 0); repaints when it changed.
    void setReading (double reading);
    void setAlphaByte (uint8_t newAlpha);
    uint8_t getAlphaByte() const { return alpha; }
    int getMeterIndex() const { return meterIndex; }

    void paint (juce::Graphics& g) override;

    int meterIndex;
    juce::Rectangle<int> bounds;
    uint32_t colour = 0;
    uint8_t alpha = 0;

private:
    const FillLEDDesc* desc;
};
