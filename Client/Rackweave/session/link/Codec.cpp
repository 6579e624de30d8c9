#include "Codec.h"

#include "FlacDecoder.h"
#include "FlacEncoder.h"
#include "OpusDec.h"
#include "OpusEnc.h"

#include <stdexcept>

namespace rkw
{
Codec::Codec (double sampleRate, int codecType, int bitsPerSample, int bitsPerSecond)
    : type (codecType), bits (bitsPerSample), bitRate (bitsPerSecond)
{
    switch (type)
    {
        case 0:
            encoder = std::make_shared<FlacEncoder> (sampleRate, bits);
            decoder = std::make_shared<FlacDecoder> (bits);
            break;
        case 1:
            // The compressed formats always travel at 48 kHz.
            encoder = std::make_shared<OpusEnc> (OpusEnc::sampleRate, bits, bitRate);
            decoder = std::make_shared<OpusDec>();
            break;
        default:
            throw std::runtime_error ("unknown codec");
    }
}
}
