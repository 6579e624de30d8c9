/*
 * Converts readings to a packed colour and fills the lamp with it, repainting on a change; the
 * initial colour 0 is fully transparent.
 */
#include "RGBIndicator.h"

#include "MeterReading.h"

RGBIndicator::RGBIndicator (int index, int w, int h) : meterIndex (index), width (w), height (h)
{
}

void RGBIndicator::setReading (double reading)
{
    setColour (MeterReading::toColour (reading));
}

void RGBIndicator::setColour (uint32_t argb)
{
    if (argb == colour)
        return;
    colour = argb;
    repaint();
}

void RGBIndicator::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (colour));
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);
    // Half the width as corner radius turns a square into a disc: 12 x 12 gets radius 6.
    if (width == height)
        g.fillRoundedRectangle (area, (float) width * 0.5f);
    else
        g.fillRect (area);
}
