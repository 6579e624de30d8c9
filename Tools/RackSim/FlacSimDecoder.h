/*
 * Adapts libFLAC's callback interface to a plain packet-in, samples-out call, with the callbacks
 * and decode sharing state through the members.
 */
#pragma once

#include "SimDecoder.h"

#include <FLAC/stream_decoder.h>

namespace rkw::sim
{
// libFLAC stream decoder fed one packet (one frame, no stream header) per call.
class FlacSimDecoder : public SimDecoder
{
public:
    explicit FlacSimDecoder (int bits);
    ~FlacSimDecoder() override;

    bool decode (const std::uint8_t* data, std::size_t size, std::vector<float>& samples) override;

private:
    // Static because libFLAC takes plain function pointers; self carries the object.
    static FLAC__StreamDecoderReadStatus read (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* self);
    static FLAC__StreamDecoderWriteStatus write (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                 const FLAC__int32* const buffer[], void* self);
    static void error (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* self);

    FLAC__StreamDecoder* decoder = nullptr;
    int bits;
    // Borrowed from the caller of decode and advanced by read as bytes are consumed.
    const std::uint8_t* packet = nullptr;
    std::size_t packetLeft = 0;
    std::vector<float>* out = nullptr;
    bool failed = false;
};
}
