/*
 * Turns a stream of any block length into whole-frame packets. Samples collect in a FIFO, from
 * which each full frame is copied out, encoded and appended to the caller's list; the double
 * overload converts to float and joins the same path.
 */
#include "OpusEnc.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace rkw
{
OpusEnc::OpusEnc (int rate, int bitsPerSample, int bitRate) : bits (bitsPerSample)
{
    int error = OPUS_OK;
    encoder = opus_encoder_create (rate, 1, OPUS_APPLICATION_AUDIO, &error);
    if (encoder == nullptr || error != OPUS_OK)
        throw std::runtime_error ("OPUS encoder init failed, sample rate: " + std::to_string (rate)
                                  + ", error: " + opus_strerror (error));

    opus_encoder_ctl (encoder, OPUS_SET_BITRATE (bitRate));
    opus_encoder_ctl (encoder, OPUS_SET_COMPLEXITY (10));
    opus_encoder_ctl (encoder, OPUS_SET_SIGNAL (OPUS_SIGNAL_MUSIC));
    // Room for a remainder of at most 959 samples plus a call of 5760, so such calls append
    // without reallocating.
    fifo.reserve (frameBufferSize + frameSize);
}

OpusEnc::~OpusEnc()
{
    opus_encoder_destroy (encoder);
}

void OpusEnc::encode (const float* samples, int count, PacketList& packets)
{
    if (count > 0)
    {
        // Drop what earlier calls consumed before appending.
        fifo.erase (fifo.begin(), fifo.begin() + std::ptrdiff_t (fifoStart));
        fifoStart = 0;
        fifo.insert (fifo.end(), samples, samples + count);
    }

    // With 500 samples waiting, a call of 2000 gives two packets and leaves 580.
    while (fifo.size() - fifoStart >= std::size_t (frameSize))
    {
        std::copy_n (fifo.data() + fifoStart, frameSize, frameBuffer.data());
        // Moved before encoding, so a frame that fails is not tried again.
        fifoStart += frameSize;

        const auto length = opus_encode_float (encoder, frameBuffer.data(), frameSize, packetBuffer.data(), maxPacketBytes);
        if (length < 0)
            throw std::runtime_error (std::string ("OPUS encode, error: ") + opus_strerror (length));
        packets.push_back (std::make_shared<std::vector<std::uint8_t>> (packetBuffer.data(), packetBuffer.data() + length));
    }
}

void OpusEnc::encode (const double* samples, int count, PacketList& packets)
{
    // Samples past 8192 are ignored; maxSamplesPerCall, 5760, stays below that.
    const int n = std::min (count, stagingSize);
    for (int i = 0; i < n; ++i)
        staging[std::size_t (i)] = float (samples[i]);
    encode (staging.data(), n, packets);
}
}
