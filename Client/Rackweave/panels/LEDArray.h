#pragma once

#include "LED.h"

#include <memory>
#include <vector>

// A horizontal row of lamps, lamp 0 at the left, lit from the bits of a reading.
class LEDArray : public juce::Component
{
public:
    static constexpr int maxLeds = 64;

    LEDArray (int meterIndex, const juce::StringArray& picturePaths);

    // Lamp i is lit exactly when bit i of the value's magnitude is set; lamps
    // beyond the 32nd stay dark.
    void setBits (int32_t value);

    int getMeterIndex() const { return meterIndex; }
    int getNumLeds() const { return (int) leds.size(); }
    LED& getLed (int i) { return *leds[(size_t) i]; }

    void resized() override;

private:
    int meterIndex;
    std::vector<std::unique_ptr<LED>> leds;
};
