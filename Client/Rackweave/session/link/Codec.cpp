/*
 * Builds the encoder, the decoder or both for one codec type, then forwards calls to whichever
 * half exists.
 */
#include "Codec.h"

#include "FlacDecoder.h"
#include "FlacEncoder.h"
#include "OpusDec.h"
#include "OpusEnc.h"

#include <stdexcept>

namespace rkw
{
Codec::Codec (double sampleRate, int codecType, int bitsPerSample, int bitsPerSecond, Use use)
    : type (codecType), bits (bitsPerSample), bitRate (bitsPerSecond)
{
    // Each flag excludes only the opposite one-way use, so Use::both sets both.
    const bool encodes = use != Use::decoding;
    const bool decodes = use != Use::encoding;
    switch (type)
    {
        case 0:
            if (encodes)
                encoder = std::make_shared<FlacEncoder> (sampleRate, bits);
            if (decodes)
                decoder = std::make_shared<FlacDecoder> (bits);
            break;
        case 1:
            // The compressed formats always travel at 48 kHz.
            if (encodes)
                encoder = std::make_shared<OpusEnc> (OpusEnc::sampleRate, bits, bitRate);
            if (decodes)
                decoder = std::make_shared<OpusDec>();
            break;
        default:
            throw std::runtime_error ("unknown codec");
    }
}

// Copies of a Codec share this encoder and therefore its stream state, although the method is
// const.
BaseEncoder& Codec::getEncoder() const
{
    if (encoder == nullptr)
        throw std::logic_error ("codec built for decoding only");
    return *encoder;
}

BaseDecoder& Codec::getDecoder() const
{
    if (decoder == nullptr)
        throw std::logic_error ("codec built for encoding only");
    return *decoder;
}
}
