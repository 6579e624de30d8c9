/*
 * Collects upload bytes in a buffer and decodes them one block group at a time, because a push may
 * end anywhere inside a block. push walks the block headers to find where a group ends, hands that
 * range to decodeGroup, then drops it and looks for the next. The first group fixes the format
 * that later groups must repeat. The first failure ends decoding for good, while the audio decoded
 * before it stays available.
 */
#include "SimWavPackDecoder.h"

#include <wavpack/wavpack.h>

#include <cstring>
#include <memory>

namespace rkw::sim
{
namespace
{
constexpr std::size_t headerBytes = 32;
constexpr std::uint32_t finalBlockFlag = 0x1000;

std::uint32_t le32 (const char* p)
{
    return std::uint32_t (std::uint8_t (p[0])) | std::uint32_t (std::uint8_t (p[1])) << 8
         | std::uint32_t (std::uint8_t (p[2])) << 16 | std::uint32_t (std::uint8_t (p[3])) << 24;
}
}

void SimWavPackDecoder::push (const void* data, std::size_t size)
{
    if (! failure.empty())
        return;
    const auto* bytes = static_cast<const char*> (data);
    pending.insert (pending.end(), bytes, bytes + size);

    for (;;)
    {
        // Find the end of the first complete group.
        std::size_t at = 0;
        bool complete = false;
        while (at + headerBytes <= pending.size())
        {
            if (std::memcmp (pending.data() + at, "wvpk", 4) != 0)
            {
                failure = "not a WavPack block at byte " + std::to_string (at);
                return;
            }
            // The size field leaves out the first 8 bytes of the block, so a field of 92 means a
            // block of 100 bytes.
            const auto blockBytes = std::size_t (le32 (pending.data() + at + 4)) + 8;
            if (at + blockBytes > pending.size())
                break;
            const auto flags = le32 (pending.data() + at + 24);
            at += blockBytes;
            // Audio of more than two channels is spread over several blocks, and just the last one
            // of the group carries this flag. A group is decodable only as a whole.
            if ((flags & finalBlockFlag) != 0)
            {
                complete = true;
                break;
            }
        }
        if (! complete)
            return;
        decodeGroup (at);
        // Erased only after decoding, since decodeGroup reads from the front of pending.
        pending.erase (pending.begin(), pending.begin() + std::ptrdiff_t (at));
        if (! failure.empty())
            return;
    }
}

void SimWavPackDecoder::decodeGroup (std::size_t size)
{
    char error[80] = {};
    std::unique_ptr<WavpackContext, WavpackContext* (*) (WavpackContext*)> context (
        WavpackOpenRawDecoder (pending.data(), int32_t (size), nullptr, 0, 0, error, OPEN_NORMALIZE, 0), WavpackCloseFile);
    if (context == nullptr)
    {
        failure = std::string ("raw decoder: ") + error;
        return;
    }

    const int channels = WavpackGetNumChannels (context.get());
    const int rate = int (WavpackGetSampleRate (context.get()));
    const bool isFloat = (WavpackGetMode (context.get()) & MODE_FLOAT) != 0;
    const int bits = WavpackGetBitsPerSample (context.get());
    if (! formatKnown)
    {
        decoded.numChannels = channels;
        decoded.sampleRate = rate;
        decoded.bitsPerSample = bits;
        decoded.isFloat = isFloat;
        formatKnown = true;
    }
    else if (channels != decoded.numChannels || rate != decoded.sampleRate || bits != decoded.bitsPerSample
             || isFloat != decoded.isFloat)
    {
        failure = "the stream changed its format";
        return;
    }

    std::vector<int32_t> buffer (std::size_t (4096 * channels));
    for (;;)
    {
        const auto n = WavpackUnpackSamples (context.get(), buffer.data(), 4096);
        if (n == 0)
            break;
        // The library counts frames, not single values: 4096 stereo frames fill 8192 entries of
        // the buffer.
        decoded.interleaved.insert (decoded.interleaved.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t (n * std::uint32_t (channels)));
    }
}
}
