#pragma once

#include <cstdint>
#include <vector>

// Conversions of the unit's meter readings (doubles from the rack server) into
// what the indicators show. Readings are untrusted: a value that is not finite
// counts as 0, and every value is clamped before it is converted to an integer.
class MeterReading
{
public:
    // The reading at index, 0 for an index outside the readings or a non-finite value.
    static double at (const std::vector<double>& readings, int index);

    // A reading as the level a panel hands to its indicators: a value that is
    // not finite is 0, and one beyond a float's range saturates at its end.
    static float toLevel (double reading);

    // A segment mask: the reading truncated towards zero, limited to 32 bits.
    static int32_t toMask (double reading);

    // A brightness 0..1 as a lamp's alpha byte (times 255, truncated).
    static uint8_t toAlpha (double reading);

    // An opaque colour whose red, green and blue bytes come from the reading.
    static uint32_t toColour (double reading);

    // The level for an Indicator of numFrames frames from a segment mask: frame n
    // is one more than the highest set bit among bits 0 .. numFrames - 2.
    static float levelFromMask (int32_t mask, int numFrames);
};
