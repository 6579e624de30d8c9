/*
 * Turns one FLAC packet at a time into float samples by lending it to libFLAC's callbacks. decode
 * parks the packet and the caller's vector in members, process_single then calls read for bytes
 * and write for the finished block, and error marks the packet as bad. The packet and output
 * pointers are set only while decode runs, so one object serves one call at a time.
 */
#include "FlacSimDecoder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace rkw::sim
{
FlacSimDecoder::FlacSimDecoder (int b) : bits (b)
{
    decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr)
        throw std::runtime_error ("FLAC decoder cannot be created");
    FLAC__stream_decoder_set_md5_checking (decoder, false);
    FLAC__stream_decoder_set_metadata_ignore_all (decoder);
    // The null arguments are the optional seek, tell, length, eof and metadata callbacks, so bytes
    // come in only through read; passing this lets the static callbacks find the object.
    if (FLAC__stream_decoder_init_stream (decoder, &FlacSimDecoder::read, nullptr, nullptr, nullptr, nullptr,
                                          &FlacSimDecoder::write, nullptr, &FlacSimDecoder::error, this)
        != FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        FLAC__stream_decoder_delete (decoder);
        throw std::runtime_error ("FLAC decoder init failed");
    }
}

FlacSimDecoder::~FlacSimDecoder()
{
    FLAC__stream_decoder_delete (decoder);
}

bool FlacSimDecoder::decode (const std::uint8_t* data, std::size_t size, std::vector<float>& samples)
{
    samples.clear();
    // Each packet stands alone: drop whatever an earlier packet left behind
    // (bytes, an aborted or failed state) and look for the next frame sync.
    FLAC__stream_decoder_flush (decoder);
    packet = data;
    packetLeft = size;
    out = &samples;
    failed = false;
    const bool ok = FLAC__stream_decoder_process_single (decoder);
    out = nullptr;
    packet = nullptr;
    // A reported error rejects the whole packet even when write already delivered samples, so the
    // caller never gets part of a damaged one.
    if (! ok || failed)
    {
        samples.clear();
        return false;
    }
    return ! samples.empty();
}

FLAC__StreamDecoderReadStatus FlacSimDecoder::read (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* self)
{
    auto& me = *static_cast<FlacSimDecoder*> (self);
    if (me.packetLeft == 0 || me.failed)
    {
        // A frame cut short: never wait for bytes that belong to the next packet.
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
    // A 100-byte packet against a larger request gives 100 bytes now; a further request finds
    // packetLeft at 0 and aborts.
    const auto n = std::min (*bytes, me.packetLeft);
    std::memcpy (buffer, me.packet, n);
    me.packet += n;
    me.packetLeft -= n;
    *bytes = n;
    return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderWriteStatus FlacSimDecoder::write (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                      const FLAC__int32* const buffer[], void* self)
{
    auto& me = *static_cast<FlacSimDecoder*> (self);
    if (me.out == nullptr || me.failed)
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    const auto n = frame->header.blocksize;
    me.out->resize (n);
    for (uint32_t i = 0; i < n; ++i)
        (*me.out)[i] = SampleScale::toFloat (buffer[0][i], me.bits);
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void FlacSimDecoder::error (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* self)
{
    static_cast<FlacSimDecoder*> (self)->failed = true;
}
}
