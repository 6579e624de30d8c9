#pragma once

#include "SimEncoder.h"

#include <FLAC/stream_encoder.h>

namespace rkw::sim
{
// libFLAC stream encoder whose frames leave one per packet, without the
// stream header: each frame decodes on its own.
class FlacSimEncoder : public SimEncoder
{
public:
    FlacSimEncoder (int sampleRate, int bits);
    ~FlacSimEncoder() override;

    void encode (const float* samples, std::size_t count, PacketList& packets) override;
    int samplesPerPacket() const override { return blockSize; }

private:
    static FLAC__StreamEncoderWriteStatus write (const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                                 uint32_t samples, uint32_t currentFrame, void* self);

    FLAC__StreamEncoder* encoder = nullptr;
    int bits;
    int blockSize;
    std::vector<FLAC__int32> ints;
    PacketList* target = nullptr;
};
}
