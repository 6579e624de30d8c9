#pragma once

#include <cstdint>

namespace rkw::timeline
{
// A test input whose samples identify their own time: a slow linear chirp
// (30 Hz to 3 kHz every 10 s) plus low-level noise coded from the sample
// counter, so that a short run of output samples names the one lag it came
// from. Samples lie on the 24-bit grid (a lossless 24-bit link carries them
// exactly), stay below 0.3 in magnitude (room for a x2 gain) and are never
// exactly zero (silence is unambiguous).
class SoakSignal
{
public:
    explicit SoakSignal (double sampleRate);

    float sample (std::int64_t t, int channel) const;

    static constexpr double chirpAmplitude = 0.25;
    static constexpr double noiseAmplitude = 1.0 / 128.0;

private:
    double rate;
    double sweepSamples;
};
}
