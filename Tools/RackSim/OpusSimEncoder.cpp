/*
 * Collects input of varying length in pending and encodes it in whole frames, each becoming one
 * packet; a remainder waits for the next encode call and is not flushed on destruction.
 */
#include "OpusSimEncoder.h"

#include <stdexcept>
#include <string>

namespace rkw::sim
{
OpusSimEncoder::OpusSimEncoder (int bitRate)
{
    int err = 0;
    encoder = opus_encoder_create (48000, 1, OPUS_APPLICATION_AUDIO, &err);
    if (encoder == nullptr || err != OPUS_OK)
        throw std::runtime_error (std::string ("Opus encoder init failed: ") + opus_strerror (err));
    opus_encoder_ctl (encoder, OPUS_SET_BITRATE (bitRate));
    opus_encoder_ctl (encoder, OPUS_SET_COMPLEXITY (10));
    opus_encoder_ctl (encoder, OPUS_SET_SIGNAL (OPUS_SIGNAL_MUSIC));
    // Bounds the bytes of one encoded packet.
    scratch.resize (4000);
}

OpusSimEncoder::~OpusSimEncoder()
{
    opus_encoder_destroy (encoder);
}

void OpusSimEncoder::encode (const float* samples, std::size_t count, PacketList& packets)
{
    pending.insert (pending.end(), samples, samples + count);
    std::size_t used = 0;
    // With 2500 samples pending, two frames leave and 580 samples stay. used moves past the
    // encoded frames so that pending is shifted only once, after the loop.
    while (pending.size() - used >= std::size_t (frameSize))
    {
        const auto n = opus_encode_float (encoder, pending.data() + used, frameSize, scratch.data(), opus_int32 (scratch.size()));
        if (n < 0)
            throw std::runtime_error (std::string ("Opus encode failed: ") + opus_strerror (n));
        packets.emplace_back (scratch.begin(), scratch.begin() + n);
        used += frameSize;
    }
    pending.erase (pending.begin(), pending.begin() + std::ptrdiff_t (used));
}
}
