#pragma once

#include "BaseEncoder.h"

#include <opus/opus.h>

#include <array>
#include <vector>

namespace rkw
{
// Opus encoder of one mono 48 kHz stream: every packet carries one 20 ms frame
// of 960 samples; samples short of a frame wait for the next call.
class OpusEnc : public BaseEncoder
{
public:
    static constexpr int sampleRate = 48000;
    static constexpr int frameSize = 960;
    static constexpr int frameBufferSize = 5760;
    static constexpr int maxPacketBytes = 4000;
    static constexpr int stagingSize = 8192;

    // Throws std::runtime_error "OPUS encoder init failed, ..." when the
    // library refuses the set-up. bits is kept only for the record.
    OpusEnc (int rate, int bits, int bitRate);
    ~OpusEnc() override;

    void encode (const double* samples, int count, PacketList& packets) override;
    void encode (const float* samples, int count, PacketList& packets) override;
    int maxSamplesPerCall() const override { return frameBufferSize; }

    // Samples waiting for a whole frame.
    int pendingSamples() const { return int (fifo.size() - fifoStart); }

private:
    OpusEncoder* encoder = nullptr;
    int bits;
    std::vector<float> fifo;
    std::size_t fifoStart = 0;
    std::array<float, frameBufferSize> frameBuffer {};
    std::array<float, stagingSize> staging {};
    std::array<unsigned char, maxPacketBytes> packetBuffer {};
};
}
