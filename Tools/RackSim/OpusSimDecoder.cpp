/*
 * Decodes one Opus packet per call, carrying decoder state and the remaining look-ahead discard
 * from packet to packet, so one object serves one stream in order.
 */
#include "OpusSimDecoder.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace rkw::sim
{
OpusSimDecoder::OpusSimDecoder()
{
    int err = 0;
    decoder = opus_decoder_create (48000, 1, &err);
    if (decoder == nullptr || err != OPUS_OK)
        throw std::runtime_error (std::string ("Opus decoder init failed: ") + opus_strerror (err));
    // 120 ms at 48000 Hz, the longest an Opus packet can be.
    scratch.resize (5760);
}

OpusSimDecoder::~OpusSimDecoder()
{
    opus_decoder_destroy (decoder);
}

bool OpusSimDecoder::decode (const std::uint8_t* data, std::size_t size, std::vector<float>& samples)
{
    samples.clear();
    if (size == 0)
        return false;
    const int n = opus_decode_float (decoder, data, opus_int32 (size), scratch.data(), int (scratch.size()), 0);
    if (n < 0)
        return false;
    int first = 0;
    // A first packet of 960 samples yields 648; a shorter one may yield none and still succeed.
    if (toDiscard > 0)
    {
        first = std::min (toDiscard, n);
        toDiscard -= first;
    }
    samples.assign (scratch.begin() + first, scratch.begin() + n);
    return true;
}
}
