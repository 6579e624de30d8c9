#pragma once

#include "BaseDecoder.h"

#include <opus/opus.h>

#include <array>
#include <vector>

namespace rkw
{
// Opus decoder of one mono 48 kHz stream. The first 312 decoded samples of the
// stream (the encoder's look-ahead) are discarded, so the output lines up with
// the encoder's input.
class OpusDec : public BaseDecoder
{
public:
    static constexpr int sampleRate = 48000;
    static constexpr int maxFrameSamples = 5760;
    static constexpr int initialDiscard = 312;

    // Throws std::runtime_error "OPUS, initialization error: ..." on failure.
    OpusDec();
    ~OpusDec() override;

    void decode (const std::uint8_t* packet, std::size_t bytes, std::vector<double>& samples) override;
    void decode (const std::uint8_t* packet, std::size_t bytes, std::vector<float>& samples) override;

private:
    OpusDecoder* decoder = nullptr;
    std::array<float, maxFrameSamples> decodeBuffer {};
    int discard = initialDiscard;
    std::vector<float> floatSamples;
};
}
