#pragma once

#include "BaseDecoder.h"
#include "BaseEncoder.h"

#include <memory>

namespace rkw
{
// The encoder and decoder of one mono channel of the audio link: type 0 is
// FLAC at the given rate, type 1 Opus (always 48000 Hz). Throws
// std::runtime_error "unknown codec" for any other type; the encoders' and
// decoders' construction errors pass through.
class Codec
{
public:
    Codec (double sampleRate, int type, int bits, int bitRate);

    int getType() const { return type; }
    int getBits() const { return bits; }
    int getBitRate() const { return bitRate; }

    BaseEncoder& getEncoder() const { return *encoder; }
    BaseDecoder& getDecoder() const { return *decoder; }

    void encode (const float* samples, int count, BaseEncoder::PacketList& packets) const { encoder->encode (samples, count, packets); }
    void decode (const std::uint8_t* packet, std::size_t bytes, std::vector<float>& samples) const { decoder->decode (packet, bytes, samples); }

private:
    int type;
    int bits;
    int bitRate;
    std::shared_ptr<BaseEncoder> encoder;
    std::shared_ptr<BaseDecoder> decoder;
};
}
