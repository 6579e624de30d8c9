/*
 * Cuts input of varying length into fixed-size Opus packets by keeping the remainder between
 * calls.
 */
#pragma once

#include "SimEncoder.h"

#include <opus/opus.h>

namespace rkw::sim
{
// Opus at 48000 Hz mono, one 960-sample (20 ms) frame per packet.
class OpusSimEncoder : public SimEncoder
{
public:
    static constexpr int frameSize = 960;

    explicit OpusSimEncoder (int bitRate);
    ~OpusSimEncoder() override;

    void encode (const float* samples, std::size_t count, PacketList& packets) override;
    int samplesPerPacket() const override { return frameSize; }

private:
    OpusEncoder* encoder = nullptr;
    // Mono input not yet encoded; fewer than frameSize samples remain after a successful encode.
    std::vector<float> pending;
    std::vector<unsigned char> scratch;
};
}
