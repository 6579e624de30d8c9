/*
 * Builds a row of lamps, spreads them over the width and switches each from one bit of a reading's
 * magnitude.
 */
#include "LEDArray.h"

#include <cstdlib>

LEDArray::LEDArray (int index, const juce::StringArray& picturePaths) : meterIndex (index)
{
    for (int i = 0; i < picturePaths.size() && i < maxLeds; ++i)
    {
        leds.push_back (std::make_unique<LED> (picturePaths[i]));
        addAndMakeVisible (*leds.back());
    }
}

void LEDArray::setBits (int32_t value)
{
    // The magnitude is taken in 64 bits: the most negative reading has no 32-bit one.
    const auto magnitude = (uint64_t) std::llabs ((long long) value);
    // A value of -5 has magnitude 5, so lamps 0 and 2 light.
    for (size_t i = 0; i < leds.size(); ++i)
        leds[i]->setState (i < 32 && ((magnitude >> i) & 1u) != 0);
}

void LEDArray::resized()
{
    if (leds.empty())
        return;
    // The step stays fractional so that rounding does not add up: width 100 with 3 lamps gives x
    // 0, 33 and 66.
    const double step = (double) getWidth() / (double) leds.size();
    for (size_t i = 0; i < leds.size(); ++i)
        leds[i]->setBounds ((int) ((double) i * step), 0, leds[i]->getImageWidth(), leds[i]->getImageHeight());
}
