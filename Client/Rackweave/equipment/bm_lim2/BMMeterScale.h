#pragma once

#include <array>

// The limiter meters' non-linear scale: a key in hundredths of a dB below the
// top (0 .. 2400) to the fraction of the bar's height measured from the top.
// Piecewise linear through 0 dB -> 0, 4 -> 0.5, 6 -> 0.625, 12 -> 0.875 and
// 24 -> 1, precomputed so that a meter update costs one lookup.
class BMMeterScale
{
public:
    static constexpr int maxKey = 2400;

    BMMeterScale();

    // The fraction at key; 0 (the top) for a key outside 0 .. maxKey.
    float at (int key) const;

    // A dB amount times 100, rounded half away from zero, as a key; values far
    // outside the scale saturate instead of overflowing.
    static int keyOf (float hundredthsOfDb);

private:
    std::array<float, maxKey + 1> table {};
};
