/*
 * Converts float samples to integers and pushes them through libFLAC, whose write callback adds
 * each finished frame to the caller's list as one packet. target links the two: encode sets it for
 * the length of the call, and while it is null, as during construction and destruction, output is
 * discarded. Samples short of a block stay inside libFLAC until a later encode fills it.
 */
#include "FlacSimEncoder.h"

#include <algorithm>
#include <stdexcept>

namespace rkw::sim
{
FlacSimEncoder::FlacSimEncoder (int sampleRate, int b)
    : bits (b), blockSize (b == 16 ? 860 : 540)
{
    encoder = FLAC__stream_encoder_new();
    if (encoder == nullptr)
        throw std::runtime_error ("FLAC encoder cannot be created");

    // The call stands left of "&& ok" so that each setter runs even after one failed. They must
    // come before init, since libFLAC refuses settings afterwards.
    bool ok = FLAC__stream_encoder_set_channels (encoder, 1);
    ok = FLAC__stream_encoder_set_bits_per_sample (encoder, uint32_t (bits)) && ok;
    ok = FLAC__stream_encoder_set_sample_rate (encoder, uint32_t (sampleRate)) && ok;
    ok = FLAC__stream_encoder_set_compression_level (encoder, 5) && ok;
    ok = FLAC__stream_encoder_set_blocksize (encoder, uint32_t (blockSize)) && ok;
    if (! ok || FLAC__stream_encoder_init_stream (encoder, &FlacSimEncoder::write, nullptr, nullptr, nullptr, this)
                    != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
    {
        FLAC__stream_encoder_delete (encoder);
        throw std::runtime_error ("FLAC encoder init failed");
    }
    ints.resize (8192);
}

FlacSimEncoder::~FlacSimEncoder()
{
    // finish() flushes a partial frame through write(); target is null, so it
    // is dropped.
    target = nullptr;
    FLAC__stream_encoder_delete (encoder);
}

void FlacSimEncoder::encode (const float* samples, std::size_t count, PacketList& packets)
{
    target = &packets;
    std::size_t done = 0;
    while (done < count)
    {
        // ints bounds one pass, not the FLAC block: 10000 samples go in as 8192 and then 1808.
        const auto n = std::min (ints.size(), count - done);
        for (std::size_t i = 0; i < n; ++i)
            ints[i] = SampleScale::toInt (samples[done + i], bits);
        const FLAC__int32* channels[1] = { ints.data() };
        if (! FLAC__stream_encoder_process (encoder, channels, uint32_t (n)))
        {
            // The list is the caller's, so no pointer to it may remain after the throw.
            target = nullptr;
            throw std::runtime_error ("FLAC encoder process failed");
        }
        done += n;
    }
    target = nullptr;
}

FLAC__StreamEncoderWriteStatus FlacSimEncoder::write (const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                                      uint32_t samples, uint32_t, void* self)
{
    auto& me = *static_cast<FlacSimEncoder*> (self);
    // The stream marker and metadata carry no samples: they never travel.
    if (samples > 0 && me.target != nullptr)
        me.target->emplace_back (buffer, buffer + bytes);
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}
}
