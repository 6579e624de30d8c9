/*
 * Generates audio as interleaved 32-bit values, either seeded noise or a decaying note with two
 * partials. Both generators set the format fields first, then size the buffer to frames times
 * channels and fill it, storing floats as their bit pattern and integers at their own bit depth.
 * They share no state, so calls are independent.
 */
#include "SimAudio.h"

#include <algorithm>
#include <cmath>

#include <cstring>
#include <random>

namespace rkw::sim
{
SimAudio SimAudio::noise (int channels, int rate, int bits, bool isFloat, std::int64_t frames, std::uint32_t seed)
{
    SimAudio a;
    a.numChannels = channels;
    a.sampleRate = rate;
    a.bitsPerSample = isFloat ? 32 : bits;
    a.isFloat = isFloat;
    a.interleaved.resize (std::size_t (frames * channels));
    std::mt19937 random (seed);
    if (isFloat)
    {
        std::uniform_real_distribution<float> value (-1.0f, 1.0f);
        for (auto& v : a.interleaved)
        {
            const float f = value (random);
            std::memcpy (&v, &f, sizeof (f));
        }
    }
    else
    {
        // For 24 bits top is 8388607 and values run from -8388608 to 8388607. The 64-bit shift
        // leaves room for 32 bits too.
        const std::int64_t top = (std::int64_t (1) << (bits - 1)) - 1;
        std::uniform_int_distribution<std::int64_t> value (-top - 1, top);
        for (auto& v : a.interleaved)
            v = std::int32_t (value (random));
    }
    return a;
}

SimAudio SimAudio::tone (int channels, int rate, int bits, bool isFloat, std::int64_t frames, double frequencyHz)
{
    SimAudio a;
    a.numChannels = channels;
    a.sampleRate = rate;
    a.bitsPerSample = isFloat ? 32 : bits;
    a.isFloat = isFloat;
    a.interleaved.resize (std::size_t (frames * channels));
    const double twoPi = 6.283185307179586;
    const double top = isFloat ? 1.0 : double ((std::int64_t (1) << (bits - 1)) - 1);
    const std::int64_t noteFrames = std::max (1, rate / 2);
    for (std::int64_t i = 0; i < frames; ++i)
    {
        const double t = double (i) / rate;
        const double sinceNote = double (i % noteFrames) / rate;
        // The ramp reaches 1 after 5 ms (0.005 * 200), so a note starts without a click; the decay
        // is down to about 0.22 when the next note begins.
        const double envelope = std::exp (-3.0 * sinceNote) * std::min (1.0, sinceNote * 200.0);
        for (int c = 0; c < channels; ++c)
        {
            const double f = frequencyHz * (c % 2 == 0 ? 1.0 : 1.5);
            // Dividing by 1.3, the sum of the two partials' weights, keeps x within 0.25 either
            // way.
            const double x = 0.25 * envelope * (std::sin (twoPi * f * t) + 0.3 * std::sin (twoPi * 2.0 * f * t)) / 1.3;
            auto& v = a.interleaved[std::size_t (i * channels + c)];
            if (isFloat)
            {
                const float fv = float (x);
                std::memcpy (&v, &fv, sizeof (fv));
            }
            else
                v = std::int32_t (std::lround (x * top));
        }
    }
    return a;
}
}
