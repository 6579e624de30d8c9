#pragma once

#include "BaseEncoder.h"
#include "SampleConversion.h"

#include <FLAC/stream_encoder.h>

#include <array>
#include <mutex>

namespace rkw
{
// Lossless encoder of one mono stream: each packet is one complete FLAC frame
// (860 samples at 16 bits, 540 at 24 bits) without the stream header. libFLAC
// emits a frame once one sample beyond the block is buffered.
class FlacEncoder : public BaseEncoder
{
public:
    static constexpr int maxSamples = 288000;

    // Throws std::runtime_error with the reason when libFLAC refuses the set-up.
    FlacEncoder (double sampleRate, int bits);
    ~FlacEncoder() override;

    void encode (const double* samples, int count, PacketList& packets) override;
    void encode (const float* samples, int count, PacketList& packets) override;
    int maxSamplesPerCall() const override { return maxSamples; }

    static int blockSizeFor (int bits) { return bits == 16 ? 860 : 540; }

private:
    template <typename Real>
    void encodeSamples (const Real* samples, int count, PacketList& packets);

    static FLAC__StreamEncoderWriteStatus writeCallback (const FLAC__StreamEncoder*, const FLAC__byte buffer[],
                                                         size_t bytes, uint32_t samples, uint32_t currentFrame,
                                                         void* clientData);

    FLAC__StreamEncoder* encoder = nullptr;
    std::mutex mutex;
    const SampleConversion::Depth* depth = nullptr;
    PacketList* currentPackets = nullptr;
    // Only ever read where the samples being encoded were just converted in:
    // not cleared, so that building an encoder leaves its megabyte untouched.
    std::array<FLAC__int32, maxSamples> sampleBuffer;
};
}
