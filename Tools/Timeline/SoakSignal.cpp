/*
 * Computes each sample from its time, channel and sample rate alone, so a checker can ask for past
 * input in whatever order it likes without storing audio.
 */
#include "SoakSignal.h"

#include <cmath>

namespace rkw::timeline
{
namespace
{
constexpr double sweepSeconds = 10.0;
constexpr double lowHz = 30.0;
constexpr double highHz = 3000.0;
constexpr double grid = 1.0 / 8388608.0;   // 2^-23

std::uint64_t mix (std::uint64_t x)
{
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}
}

SoakSignal::SoakSignal (double sampleRate) : rate (sampleRate), sweepSamples (sweepSeconds * sampleRate) {}

float SoakSignal::sample (std::int64_t t, int channel) const
{
    if (t < 0)
        return 0.0f;
    // Phase restarts with every sweep; the jump is harmless and keeps the
    // phase exact however long the run.
    const double tau = std::fmod (double (t), sweepSamples) / rate;
    const double phase = 2.0 * M_PI * (lowHz * tau + (highHz - lowHz) * tau * tau / (2.0 * sweepSeconds)) + 1.3 * channel;
    // The low four bits carry the channel, so channels 0 to 15 draw different noise at the same t.
    const auto code = mix ((std::uint64_t (t) << 4) | std::uint64_t (channel & 15));
    // The top 16 bits, 0 to 65535, map to -1 up to just below 1.
    const double noise = (double (code >> 48) / 32768.0 - 1.0) * noiseAmplitude;
    const double x = std::round ((chirpAmplitude * std::sin (phase) + noise) / grid) * grid;
    return float (x != 0.0 ? x : grid);
}
}
