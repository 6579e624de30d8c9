#include "MeterRules.h"

#include "MeterReading.h"

#include <algorithm>
#include <cmath>
#include <limits>

float MeterRules::level (double reading)
{
    return MeterReading::toLevel (reading);
}

float MeterRules::segmentMask (double reading, int numFrames)
{
    return MeterReading::levelFromMask (MeterReading::toMask (reading), numFrames);
}

float MeterRules::segmentMaskOfLowBits (double reading, int numFrames)
{
    if (! std::isfinite (reading))
        return 0.0f;
    // Saturated at the ends of the 64-bit range (the largest double below
    // 2^63 at the top), so the truncation is always defined.
    constexpr double lowest = -9223372036854775808.0;
    constexpr double highest = 9223372036854774784.0;
    const auto whole = (int64_t) std::clamp (reading, lowest, highest);
    return MeterReading::levelFromMask ((int32_t) (uint32_t) ((uint64_t) whole & 0xFFFFFFFFu), numFrames);
}

int MeterRules::lampThreshold (double reading, int numFrames)
{
    const double r = std::isfinite (reading) ? reading : 0.0;
    const int stage = r >= 0.95 ? 2 : (r > 0.48 ? 1 : 0);
    return std::max (0, std::min (numFrames - 1, stage));
}

int64_t MeterRules::packedValue (double reading)
{
    float narrowed = std::isfinite (reading) ? (float) reading : 0.0f;
    if (! std::isfinite (narrowed))
        narrowed = reading > 0 ? 1.0f : -1.0f;   // beyond a float's range
    // Inside the 64-bit range, so the truncation is always defined.
    constexpr float limit = 9.0e18f;
    return (int64_t) std::clamp (narrowed, -limit, limit);
}

int MeterRules::wholeValue (double reading)
{
    if (! std::isfinite (reading))
        return 0;
    constexpr double lowest = (double) std::numeric_limits<int>::min();
    // The largest float below 2^31, so the truncation stays in range.
    constexpr double highest = 2147483520.0;
    return (int) (float) std::clamp (reading, lowest, highest);
}

int MeterRules::segmentCount (double reading, int numFrames)
{
    const int last = std::max (0, numFrames - 1);
    if (! std::isfinite (reading))
        return 0;
    // Limited before narrowing, so huge readings saturate instead of overflowing.
    const auto narrowed = (float) std::clamp (reading, -1.0, (double) last + 1.0);
    return std::clamp ((int) narrowed, 0, last);
}

int MeterRules::colourLamp (double reading, uint8_t redThreshold, bool redInclusive, uint8_t greenThreshold,
                            int numFrames)
{
    const auto packed = (uint64_t) packedValue (reading);
    const auto red = (int) ((packed >> 16) & 0xFF);
    const auto green = (int) ((packed >> 8) & 0xFF);
    const bool isRed = redInclusive ? red >= redThreshold : red > redThreshold;
    const int frame = isRed ? 2 : (green > greenThreshold ? 1 : 0);
    return std::max (0, std::min (numFrames - 1, frame));
}

uint32_t MeterRules::redWithFloor (double reading)
{
    auto red = (uint32_t) (((uint64_t) packedValue (reading) >> 16) & 0xFF);
    if (red <= 128)
        red = 128;
    return 0xFF000000u + red * 65536u;
}

float MeterRules::opacity (double reading, float offset, float lowest, float highest)
{
    return std::clamp (MeterReading::toLevel (reading) + offset, lowest, highest);
}

uint8_t MeterRules::alphaWithFloor (double reading, uint8_t lowest)
{
    float narrowed = std::isfinite (reading) ? (float) reading : 0.0f;
    if (! std::isfinite (narrowed))
        narrowed = reading > 0 ? 1.0f : 0.0f;   // beyond a float's range
    // Clamped before the conversion, so it is always defined.
    const auto t = (int) std::clamp (narrowed * 255.0f, -1.0f, 255.0f);
    return (uint8_t) std::max ((int) lowest, t);
}

float MeterRules::inCircuitLamp (bool bypassOn)
{
    return bypassOn ? 0.0f : 1.0f;
}

float MeterRules::levelOfFrame (int frame, int numFrames)
{
    return numFrames > 1 ? (float) frame / (float) (numFrames - 1) : 0.0f;
}
