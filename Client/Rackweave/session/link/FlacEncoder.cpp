/*
 * Converts floating-point samples to integers and passes them to libFLAC, which calls back with
 * each finished frame to be appended as a packet. The caller's list is reachable through
 * currentPackets only while a process call runs, under the mutex. Samples short of a full block
 * stay inside libFLAC until later calls complete it, so a call may add no packet or several.
 */
#include "FlacEncoder.h"

#include <juce_core/juce_core.h>

#include <stdexcept>

namespace rkw
{
FlacEncoder::FlacEncoder (double sampleRate, int bits)
{
    encoder = FLAC__stream_encoder_new();
    if (encoder == nullptr)
        throw std::runtime_error ("FLAC encoder cannot be created");

    // Every setting is applied before any result is looked at.
    bool ok = FLAC__stream_encoder_set_verify (encoder, true);
    ok &= bool (FLAC__stream_encoder_set_compression_level (encoder, 5));
    ok &= bool (FLAC__stream_encoder_set_channels (encoder, 1));
    // Negative values become 0 here, as a direct cast to unsigned would turn them into huge
    // numbers.
    ok &= bool (FLAC__stream_encoder_set_bits_per_sample (encoder, uint32_t (bits > 0 ? bits : 0)));
    ok &= bool (FLAC__stream_encoder_set_sample_rate (encoder, uint32_t (sampleRate > 0 ? sampleRate : 0)));

    depth = SampleConversion::depthFor (bits);
    if (depth == nullptr)
    {
        // A throwing constructor never reaches the destructor, so each failure path deletes the
        // handle itself.
        FLAC__stream_encoder_delete (encoder);
        throw std::runtime_error ("FLAC encoder invalid bit depth");
    }
    ok &= bool (FLAC__stream_encoder_set_blocksize (encoder, uint32_t (blockSizeFor (bits))));

    if (! ok)
    {
        FLAC__stream_encoder_delete (encoder);
        throw std::runtime_error ("FLAC encoder set failed");
    }

    // Initialising already writes the stream header through writeCallback, while currentPackets is
    // still null.
    if (FLAC__stream_encoder_init_stream (encoder, &FlacEncoder::writeCallback, nullptr, nullptr, nullptr, this)
        != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
    {
        FLAC__stream_encoder_delete (encoder);
        throw std::runtime_error ("FLAC encoder init failed");
    }
}

FlacEncoder::~FlacEncoder()
{
    std::lock_guard<std::mutex> g (mutex);
    // The partial frame that finishing flushes goes nowhere: no call is in progress.
    currentPackets = nullptr;
    FLAC__stream_encoder_finish (encoder);
    FLAC__stream_encoder_delete (encoder);
}

void FlacEncoder::encode (const float* samples, int count, PacketList& packets)
{
    // sampleBuffer holds maxSamples integers, so the limit must be checked before conversion
    // writes into it.
    if (count > maxSamples)
    {
        juce::Logger::writeToLog (" ERROR exception - Invalid Number of encode #1 samples is " + juce::String (count));
        throw std::runtime_error ("FLAC encoder received too many samples ");
    }
    encodeSamples (samples, count, packets);
}

void FlacEncoder::encode (const double* samples, int count, PacketList& packets)
{
    if (count > maxSamples)
    {
        juce::Logger::writeToLog (" ERROR exception - Invalid Number of encode #2 samples is " + juce::String (count));
        throw std::runtime_error ("FLAC encoder received too many samples");
    }
    encodeSamples (samples, count, packets);
}

template <typename Real>
void FlacEncoder::encodeSamples (const Real* samples, int count, PacketList& packets)
{
    if (count <= 0)
        return;

    std::lock_guard<std::mutex> g (mutex);
    SampleConversion::toIntegers (samples, sampleBuffer.data(), count, *depth);

    currentPackets = &packets;
    const FLAC__int32* channels[] = { sampleBuffer.data() };
    // At 16 bits, a first call with 860 samples yields no packet; one more sample releases the
    // frame. A first call with 2000 yields two packets and keeps 280 samples.
    const bool ok = FLAC__stream_encoder_process (encoder, channels, uint32_t (count));
    // Cleared before the result is checked, so that a throw leaves no pointer to the caller's list
    // behind.
    currentPackets = nullptr;
    // Verification is on, so a mismatch between input and encoded audio also ends here. Packets
    // appended before the failure stay in the list.
    if (! ok)
        throw std::runtime_error ("FLAC encoder process failed");
}

FLAC__StreamEncoderWriteStatus FlacEncoder::writeCallback (const FLAC__StreamEncoder*, const FLAC__byte buffer[],
                                                           size_t bytes, uint32_t samples, uint32_t, void* clientData)
{
    auto& self = *static_cast<FlacEncoder*> (clientData);
    // The stream marker and metadata carry no samples and are not sent; the
    // decoder starts at the first frame's sync code.
    if (samples > 0 && self.currentPackets != nullptr)
    {
        // No exception may unwind through libFLAC's C frames.
        try
        {
            self.currentPackets->push_back (std::make_shared<std::vector<std::uint8_t>> (buffer, buffer + bytes));
        }
        catch (const std::exception&)
        {
            // This status makes the process call fail, and encodeSamples then throws in place of
            // the caught exception.
            return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
        }
    }
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}
}
