/*
 * Decodes each Opus packet to mono floats and drops the first samples of the stream until discard
 * is used up. The double overload goes through the float one, so both share decoder state and that
 * countdown.
 */
#include "OpusDec.h"

#include <climits>
#include <stdexcept>
#include <string>

namespace rkw
{
OpusDec::OpusDec()
{
    int error = OPUS_OK;
    decoder = opus_decoder_create (sampleRate, 1, &error);
    if (decoder == nullptr || error != OPUS_OK)
        throw std::runtime_error (std::string ("OPUS, initialization error: ") + opus_strerror (error));
}

OpusDec::~OpusDec()
{
    opus_decoder_destroy (decoder);
}

void OpusDec::decode (const std::uint8_t* packet, std::size_t bytes, std::vector<float>& samples)
{
    samples.clear();
    // An empty packet would ask the library to conceal a lost one and invent
    // audio; it carries nothing, so it yields nothing.
    if (packet == nullptr || bytes == 0 || bytes > std::size_t (INT_MAX))
        return;

    const int decoded = opus_decode_float (decoder, packet, opus_int32 (bytes), decodeBuffer.data(), maxFrameSamples, 0);
    // Errors are negative; samples was cleared above, so the caller gets an empty result.
    if (decoded <= 0)
        return;

    int first = 0;
    if (discard > 0)
    {
        // The cut may span packets: with discard at 1000 and 960 samples per packet, the first
        // yields nothing and the second loses 40.
        first = decoded < discard ? decoded : discard;
        discard -= first;
    }
    samples.assign (decodeBuffer.data() + first, decodeBuffer.data() + decoded);
}

void OpusDec::decode (const std::uint8_t* packet, std::size_t bytes, std::vector<double>& samples)
{
    decode (packet, bytes, floatSamples);
    samples.assign (floatSamples.begin(), floatSamples.end());
}
}
