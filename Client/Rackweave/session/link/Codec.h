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
//
// A channel of the link goes one way: its codec can be built with only the
// half it uses (every reset of the link builds one per channel, and a FLAC
// encoder alone holds buffers of hundreds of kilobytes). Using the half that
// was not built throws std::logic_error.
class Codec
{
public:
    enum class Use
    {
        both,
        encoding,
        decoding
    };

    Codec (double sampleRate, int type, int bits, int bitRate, Use use = Use::both);

    int getType() const { return type; }
    int getBits() const { return bits; }
    int getBitRate() const { return bitRate; }

    BaseEncoder& getEncoder() const;
    BaseDecoder& getDecoder() const;

    void encode (const float* samples, int count, BaseEncoder::PacketList& packets) const { getEncoder().encode (samples, count, packets); }
    void decode (const std::uint8_t* packet, std::size_t bytes, std::vector<float>& samples) const { getDecoder().decode (packet, bytes, samples); }

private:
    int type;
    int bits;
    int bitRate;
    std::shared_ptr<BaseEncoder> encoder;
    std::shared_ptr<BaseDecoder> decoder;
};
}
