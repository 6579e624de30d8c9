#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A colour lamp: a disc when square, else a rectangle, in a colour the panel sets.
class RGBIndicator : public juce::Component
{
public:
    RGBIndicator (int meterIndex, int width, int height);

    // The colour from a reading (its low 24 bits as red, green and blue, opaque); repaints when it changed.
    void setReading (double reading);
    void setColour (uint32_t argb);
    uint32_t getColour() const { return colour; }
    int getMeterIndex() const { return meterIndex; }
    bool isDisc() const { return width == height; }

    void paint (juce::Graphics& g) override;

    int meterIndex;
    int width;
    int height;
    uint32_t colour = 0;
};
