/*
 * Feeds one packet at a time to libFLAC, whose callbacks pull the packet's bytes and deliver the
 * decoded integers, which are then converted to floating point. decodeSamples sets the packet
 * fields, runs the decoder and reads decodedCount and errorFlag afterwards, all under the mutex,
 * since the callbacks work on those same members. The decoder itself lives on from packet to
 * packet.
 */
#include "FlacDecoder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace rkw
{
FlacDecoder::FlacDecoder (int bits)
{
    decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr)
        throw std::runtime_error ("FLAC decoder cannot be created");

    depth = SampleConversion::depthFor (bits);
    if (depth == nullptr)
    {
        // The destructor does not run when a constructor throws, so the handle is released here by
        // hand.
        FLAC__stream_decoder_delete (decoder);
        throw std::runtime_error ("FLAC decoder invalid bit depth");
    }

    FLAC__stream_decoder_set_md5_checking (decoder, false);
    FLAC__stream_decoder_set_metadata_ignore_all (decoder);
    // The callbacks get this object's address as client data, so it must stay at one place in
    // memory while the decoder exists.
    if (FLAC__stream_decoder_init_stream (decoder, &FlacDecoder::readCallback, nullptr, nullptr, nullptr, nullptr,
                                          &FlacDecoder::writeCallback, nullptr, &FlacDecoder::errorCallback, this)
        != FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        FLAC__stream_decoder_delete (decoder);
        throw std::runtime_error ("FLAC decoder init failed");
    }
}

FlacDecoder::~FlacDecoder()
{
    std::lock_guard<std::mutex> g (mutex);
    FLAC__stream_decoder_finish (decoder);
    FLAC__stream_decoder_delete (decoder);
}

void FlacDecoder::decode (const std::uint8_t* packet, std::size_t bytes, std::vector<double>& samples)
{
    decodeSamples (packet, bytes, samples);
}

void FlacDecoder::decode (const std::uint8_t* packet, std::size_t bytes, std::vector<float>& samples)
{
    decodeSamples (packet, bytes, samples);
}

template <typename Real>
void FlacDecoder::decodeSamples (const std::uint8_t* packet, std::size_t bytes, std::vector<Real>& samples)
{
    std::lock_guard<std::mutex> g (mutex);
    packetData = packet;
    packetRemaining = packet != nullptr ? bytes : 0;
    // Cleared first, so that a packet without a usable frame ends with an empty result and not the
    // previous packet's count.
    decodedCount = 0;

    // Runs the callbacks on this thread before returning and handles at most one frame.
    FLAC__stream_decoder_process_single (decoder);

    // A packet that ran dry before its frame ended, or one that libFLAC
    // reported an error for, must not leave the decoder stuck at the end of
    // the stream or aborted: the channel would stay silent until its rebuild.
    const auto state = FLAC__stream_decoder_get_state (decoder);
    if (errorFlag || state == FLAC__STREAM_DECODER_END_OF_STREAM || state == FLAC__STREAM_DECODER_ABORTED)
    {
        // Flushing drops buffered input and makes the decoder search for a frame sync again, so
        // leftovers of a bad packet cannot mix with the next one.
        FLAC__stream_decoder_flush (decoder);
        errorFlag = false;
    }
    // The packet belongs to the caller and is only borrowed for the duration of this call.
    packetData = nullptr;
    packetRemaining = 0;

    samples.resize (std::size_t (decodedCount));
    if (decodedCount > 0)
        SampleConversion::toReals (sampleBuffer.data(), samples.data(), decodedCount, *depth);
}

FLAC__StreamDecoderReadStatus FlacDecoder::readCallback (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* clientData)
{
    auto& self = *static_cast<FlacDecoder*> (clientData);
    // An error already reported during this packet stops further reading. The flag can be cleared
    // here because the aborted state also leads decodeSamples to flush.
    if (self.errorFlag)
    {
        self.errorFlag = false;
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
    if (self.packetRemaining == 0)
    {
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }
    // libFLAC passes its buffer's capacity in bytes and expects the count actually delivered back
    // in the same variable.
    const auto n = std::min (*bytes, self.packetRemaining);
    std::memcpy (buffer, self.packetData, n);
    self.packetData += n;
    self.packetRemaining -= n;
    *bytes = n;
    return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderWriteStatus FlacDecoder::writeCallback (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                           const FLAC__int32* const buffer[], void* clientData)
{
    auto& self = *static_cast<FlacDecoder*> (clientData);
    const auto count = frame->header.blocksize;
    // Keeps the copy inside sampleBuffer; a frame failing this test would leave decodedCount at 0.
    if (count < uint32_t (maxSamples))
    {
        std::memcpy (self.sampleBuffer.data(), buffer[0], count * sizeof (FLAC__int32));
        self.decodedCount = int (count);
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void FlacDecoder::errorCallback (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* clientData)
{
    static_cast<FlacDecoder*> (clientData)->errorFlag = true;
}
}
