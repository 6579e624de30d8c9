/*
 * Brings raw readings into the ranges that indicators can show, without keeping any state.
 * levelFromMask works on a mask such as toMask returns, and its level is one that
 * Indicator::setLevel turns back into the intended frame.
 */
#include "MeterReading.h"

#include <algorithm>
#include <cmath>
#include <limits>

double MeterReading::at (const std::vector<double>& readings, int index)
{
    if (index < 0 || (size_t) index >= readings.size())
        return 0.0;
    const double v = readings[(size_t) index];
    return std::isfinite (v) ? v : 0.0;
}

float MeterReading::toLevel (double reading)
{
    if (! std::isfinite (reading))
        return 0.0f;
    constexpr double largest = (double) std::numeric_limits<float>::max();
    return (float) std::clamp (reading, -largest, largest);
}

int32_t MeterReading::toMask (double reading)
{
    if (! std::isfinite (reading))
        return 0;
    // Both 32-bit limits are exact as doubles, so the cast below cannot overflow.
    const double clamped = std::clamp (reading, (double) std::numeric_limits<int32_t>::min(),
                                       (double) std::numeric_limits<int32_t>::max());
    return (int32_t) clamped;
}

uint8_t MeterReading::toAlpha (double reading)
{
    if (! std::isfinite (reading))
        return 0;
    // 0.5 gives 127.5, stored as 127; only readings of 1.0 or more reach 255.
    return (uint8_t) (std::clamp (reading, 0.0, 1.0) * 255.0);
}

uint32_t MeterReading::toColour (double reading)
{
    float narrowed = std::isfinite (reading) ? (float) reading : 0.0f;
    // A large double can turn infinite as a float, so finiteness is tested again after narrowing.
    if (! std::isfinite (narrowed))
        narrowed = 0.0f;
    // Far inside the 64-bit range, so the truncation below is always defined.
    constexpr float limit = 4.0e18f;
    narrowed = std::clamp (narrowed, -limit, limit);
    const auto whole = (int64_t) narrowed;
    // Negative values wrap: -1 gives 0xFFFFFFFF, opaque white.
    return ((uint32_t) ((uint64_t) whole & 0xFFFFFFu)) | 0xFF000000u;
}

float MeterReading::levelFromMask (int32_t mask, int numFrames)
{
    if (numFrames < 2)
        return 0.0f;
    int frame = 0;
    const int topBit = std::min (numFrames - 2, 31);
    for (int bit = topBit; bit >= 0; --bit)
        if (((uint32_t) mask >> bit) & 1u)
        {
            frame = bit + 1;
            break;
        }
    // Mask 5 with 4 frames has top bit 2, so frame 3 and level 1.0.
    return (float) frame / (float) (numFrames - 1);
}
