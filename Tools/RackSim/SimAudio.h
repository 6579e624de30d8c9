#pragma once

#include <cstdint>
#include <vector>

namespace rkw::sim
{
// The audio of one file in the simulator's file store: interleaved 32-bit
// values, integers right-justified in bitsPerSample bits, or the bits of
// floats at full scale 1.0 (isFloat, 32 bits).
struct SimAudio
{
    int numChannels = 2;
    int sampleRate = 48000;
    int bitsPerSample = 24;
    bool isFloat = false;
    std::vector<std::int32_t> interleaved;

    std::int64_t frames() const { return numChannels > 0 ? std::int64_t (interleaved.size()) / numChannels : 0; }
    // Deterministic noise over the full range of the format.
    static SimAudio noise (int numChannels, int sampleRate, int bitsPerSample, bool isFloat, std::int64_t frames,
                           std::uint32_t seed);
    // Something to listen to: a soft chord on frequencyHz (a plucked note
    // every half second, the right channel a fifth above the left), at
    // about a quarter of full scale.
    static SimAudio tone (int numChannels, int sampleRate, int bitsPerSample, bool isFloat, std::int64_t frames,
                          double frequencyHz);
};
}
