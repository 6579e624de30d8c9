#include "BMMeterScale.h"

#include <cmath>

namespace
{
// One segment of the scale: keys from firstKey on start at base and grow by
// slope per key; the arithmetic of each segment is part of what the unit shows.
struct Segment
{
    int firstKey;
    double base;
    float slope;
    bool doubleProduct;
};

const Segment segments[] = {
    { 0, 0.0, 0.00125f, false },
    { 400, 0.5, 0.000625f, false },
    { 600, 0.625, 0.000416667f, false },
    { 1200, 0.875, 0.0f, true },
};
constexpr double steepSlope = 0.000104167;
}

BMMeterScale::BMMeterScale()
{
    for (int k = 0; k <= maxKey; ++k)
    {
        const Segment* s = &segments[0];
        for (const auto& candidate : segments)
            if (k >= candidate.firstKey)
                s = &candidate;

        const int steps = k - s->firstKey;
        if (s->doubleProduct)
            table[(size_t) k] = (float) (s->base + (double) steps * steepSlope);
        else if (s->base == 0.0)
            table[(size_t) k] = (float) k * s->slope;
        else
            table[(size_t) k] = (float) (s->base + (double) ((float) steps * s->slope));
    }
}

float BMMeterScale::at (int key) const
{
    return key >= 0 && key <= maxKey ? table[(size_t) key] : 0.0f;
}

int BMMeterScale::keyOf (float hundredthsOfDb)
{
    if (! std::isfinite (hundredthsOfDb))
        return 0;
    constexpr float limit = 1.0e8f;
    const float bounded = hundredthsOfDb < -limit ? -limit : (hundredthsOfDb > limit ? limit : hundredthsOfDb);
    return (int) std::round (bounded);
}
