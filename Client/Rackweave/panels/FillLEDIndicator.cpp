/*
 * Turns a reading into an alpha byte and fills the lamp's shape with its colour at that alpha,
 * repainting only when the byte changes.
 */
#include "FillLEDIndicator.h"

#include "MeterReading.h"

FillLEDIndicator::FillLEDIndicator (int index, const FillLEDDesc* description)
    : meterIndex (index), desc (description)
{
    if (desc != nullptr)
    {
        bounds = { 0, 0, desc->width, desc->height };
        colour = desc->colour;
    }
}

void FillLEDIndicator::setReading (double reading)
{
    setAlphaByte (MeterReading::toAlpha (reading));
}

void FillLEDIndicator::setAlphaByte (uint8_t newAlpha)
{
    if (newAlpha == alpha)
        return;
    alpha = newAlpha;
    repaint();
}

void FillLEDIndicator::paint (juce::Graphics& g)
{
    // withAlpha replaces the alpha held in the description's colour, so only its red, green and
    // blue bytes count.
    g.setColour (juce::Colour (colour).withAlpha (alpha));
    if (desc != nullptr && desc->shape == 1)
        g.fillRoundedRectangle (bounds.toFloat(), (float) bounds.getHeight() * 0.5f);
    else
        g.fillRect (bounds);
}
