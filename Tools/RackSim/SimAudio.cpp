#include "SimAudio.h"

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
        const std::int64_t top = (std::int64_t (1) << (bits - 1)) - 1;
        std::uniform_int_distribution<std::int64_t> value (-top - 1, top);
        for (auto& v : a.interleaved)
            v = std::int32_t (value (random));
    }
    return a;
}
}
