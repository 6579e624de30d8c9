/*
 * Packs a whole SimAudio in memory: the library hands each finished block to appendBlock, which
 * adds it to the output vector. The steps must run in the order configure, init, pack, flush,
 * close, and ok carries the first failure past the remaining ones to the close.
 */
#include "SimWavPackEncoder.h"

#include <wavpack/wavpack.h>

namespace rkw::sim
{
namespace
{
int appendBlock (void* id, void* data, int32_t count)
{
    auto* out = static_cast<std::vector<char>*> (id);
    const auto* bytes = static_cast<const char*> (data);
    out->insert (out->end(), bytes, bytes + count);
    // Nonzero tells the library that the block was written.
    return 1;
}

// Front pairs first, so that stereo pairs share a block.
int32_t maskFor (int channels)
{
    switch (channels)
    {
        case 1: return 0x4;
        case 2: return 0x3;
        case 4: return 0x33;
        case 6: return 0x3f;
        case 8: return 0x63f;
        default: return 0;
    }
}
}

std::vector<char> SimWavPackEncoder::encode (const SimAudio& audio)
{
    std::vector<char> out;
    WavpackContext* context = WavpackOpenFileOutput (appendBlock, &out, nullptr);
    if (context == nullptr)
        return {};

    WavpackConfig config {};
    config.num_channels = audio.numChannels;
    config.sample_rate = audio.sampleRate;
    config.bits_per_sample = audio.isFloat ? 32 : audio.bitsPerSample;
    // Rounded up to whole bytes: 20 bits take 3.
    config.bytes_per_sample = audio.isFloat ? 4 : (audio.bitsPerSample + 7) / 8;
    config.float_norm_exp = audio.isFloat ? 127 : 0;
    config.channel_mask = maskFor (audio.numChannels);

    const auto frames = audio.frames();
    bool ok = WavpackSetConfiguration64 (context, &config, frames, nullptr) && WavpackPackInit (context);
    // The library takes a non-const pointer, hence a copy of the const input.
    auto samples = audio.interleaved;
    constexpr std::int64_t chunk = 8192;
    for (std::int64_t at = 0; ok && at < frames; at += chunk)
    {
        // 20000 frames go in as 8192, 8192 and 3616.
        const auto n = std::min (chunk, frames - at);
        ok = WavpackPackSamples (context, samples.data() + at * audio.numChannels, uint32_t (n)) != 0;
    }
    // Without the flush, samples still buffered for an unfinished block would be lost.
    ok = ok && WavpackFlushSamples (context);
    WavpackCloseFile (context);
    return ok ? out : std::vector<char>();
}
}
