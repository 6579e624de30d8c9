#include "WavPackEncoder.h"

#include <wavpack/wavpack.h>

namespace rkw
{
namespace
{
// Channel masks by channel count. Without a mask the library codes every
// channel as a mono block; these masks pair the channels in order (front,
// back, side pairs), so stereo travels as one joint-stereo block per group
// and six channels as three.
struct ChannelMask
{
    int numChannels;
    int32_t mask;
};

constexpr ChannelMask channelMasks[] = {
    { 1, 0x4 },     // FC
    { 2, 0x3 },     // FL FR
    { 3, 0x7 },     // FL FR FC
    { 4, 0x33 },    // FL FR BL BR
    { 5, 0x37 },    // FL FR FC BL BR
    { 6, 0x633 },   // FL FR BL BR SL SR
    { 7, 0x637 },   // FL FR FC BL BR SL SR
    { 8, 0x6F3 },   // FL FR BL BR FLC FRC SL SR
};

int32_t channelMaskFor (int numChannels)
{
    for (const auto& entry : channelMasks)
        if (entry.numChannels == numChannels)
            return entry.mask;
    return 0;
}
}

WavPackEncoder::WavPackEncoder (BlockOutput output, void* id)
    : context (WavpackOpenFileOutput (output, id, nullptr))
{
}

WavPackEncoder::~WavPackEncoder()
{
    close();
}

bool WavPackEncoder::configure (int numChannels, int sampleRate, int bitsPerSample, bool isFloat)
{
    if (context == nullptr || configured)
        return false;
    if (numChannels <= 0 || sampleRate <= 0 || bitsPerSample <= 0 || bitsPerSample > 32)
        return false;

    WavpackConfig config {};
    config.num_channels = numChannels;
    config.sample_rate = sampleRate;
    config.bits_per_sample = bitsPerSample;
    config.bytes_per_sample = bytesPerSampleFor (bitsPerSample);
    config.float_norm_exp = isFloat ? 127 : 0;
    config.channel_mask = channelMaskFor (numChannels);

    if (! WavpackSetConfiguration64 (context, &config, -1, nullptr))
        return false;
    if (! WavpackPackInit (context))
        return false;

    configured = true;
    return true;
}

bool WavPackEncoder::pack (std::int32_t* interleaved, std::uint32_t frames)
{
    if (! configured || frames == 0)
        return configured;
    return WavpackPackSamples (context, interleaved, frames) != 0;
}

bool WavPackEncoder::flush()
{
    return configured && WavpackFlushSamples (context) != 0;
}

void WavPackEncoder::close()
{
    if (context != nullptr)
        WavpackCloseFile (context);
    context = nullptr;
    configured = false;
}
}
