#pragma once

#include <cmath>
#include <cstdint>

namespace rkw
{
// Conversions between real samples (-1 to 1) and the integer samples of the
// 16- and 24-bit link formats, held sign-extended in 32-bit integers.
class SampleConversion
{
public:
    // One row per supported bit depth; nullptr for any other depth.
    struct Depth
    {
        int bits;
        double scale;            // 2^(bits-1)
        std::int32_t minimum;
        std::int32_t maximum;
        double upperThreshold;   // from here up the rounding reaches the maximum
    };
    static const Depth* depthFor (int bits);

    // Rounds half away from zero and clips to the depth's range. A NaN or
    // infinite sample gives 0: it must never reach the integer conversion.
    static std::int32_t toInteger (double x, const Depth& depth)
    {
        if (! std::isfinite (x))
            return 0;
        if (x < 0.0)
        {
            if (x <= -1.0)
                return depth.minimum;
            return std::int32_t (x * depth.scale - 0.5);
        }
        if (x >= depth.upperThreshold)
            return depth.maximum;
        return std::int32_t (x * depth.scale + 0.5);
    }

    // Takes the low bits of s as a signed value of the depth.
    static double toReal (std::int32_t s, const Depth& depth)
    {
        const int shift = 32 - depth.bits;
        const auto value = std::int32_t (std::uint32_t (s) << shift) >> shift;
        return double (value) / depth.scale;
    }

    template <typename Real>
    static void toIntegers (const Real* in, std::int32_t* out, int count, const Depth& depth)
    {
        for (int i = 0; i < count; ++i)
            out[i] = toInteger (double (in[i]), depth);
    }

    template <typename Real>
    static void toReals (const std::int32_t* in, Real* out, int count, const Depth& depth)
    {
        for (int i = 0; i < count; ++i)
            out[i] = Real (toReal (in[i], depth));
    }
};
}
