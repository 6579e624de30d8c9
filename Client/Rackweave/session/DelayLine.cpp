/*
 * Delays audio by keeping a fixed stock of samples in each ring. A ring starts with delay zeros,
 * and a block is pushed, then pulled: with a delay of 100, a push of 64 makes 164 and the pull
 * returns the oldest 64, leaving 100. discard and empty reduce the stock and so shorten the lag;
 * restart sets it back.
 */
#include "DelayLine.h"
#include "SampleRing.h"

#include <algorithm>
#include <array>

namespace rkw
{
DelayLine::DelayLine (int numChannels, int delaySamples, int ringEntries)
    : delay (std::clamp (delaySamples, 0, SampleRing::entries (ringEntries, ringSize)))
{
    const int entries = SampleRing::entries (ringEntries, ringSize);
    for (int i = 0; i < std::max (0, numChannels); ++i)
    {
        rings.push_back (std::make_unique<Ring> (std::size_t (entries)));
        fillZeros (*rings.back(), delay);
    }
}

DelayLine::~DelayLine()
{
    for (auto& ring : rings)
        SampleRing::discardAll (*ring);
}

void DelayLine::fillZeros (Ring& ring, int count) noexcept
{
    static const std::array<float, 1024> zeros {};
    while (count > 0)
    {
        const auto chunk = std::min<int> (count, int (zeros.size()));
        // A count of 2500 goes in as 1024, 1024 and 452; a short push means the ring is full and
        // ends the loop.
        const auto pushed = int (ring.push (zeros.data(), std::size_t (chunk)));
        if (pushed < chunk)
            return;
        count -= chunk;
    }
}

void DelayLine::drop (Ring& ring, int count) noexcept
{
    while (count > 0)
    {
        const auto taken = int (ring.pop (scratch.data(), std::size_t (std::min<int> (count, int (scratch.size())))));
        if (taken == 0)
            return;
        count -= taken;
    }
}

void DelayLine::push (const juce::AudioBuffer<float>& block, int numSamples) noexcept
{
    const int n = std::min (int (rings.size()), block.getNumChannels());
    for (int i = 0; i < n; ++i)
        rings[std::size_t (i)]->push (block.getReadPointer (i), std::size_t (std::max (0, numSamples)));
}

void DelayLine::pull (juce::AudioBuffer<float>& block, int numSamples) noexcept
{
    const int channels = block.getNumChannels();
    const int n = std::min (int (rings.size()), channels);
    for (int i = 0; i < n; ++i)
    {
        auto& ring = *rings[std::size_t (i)];
        auto* out = block.getWritePointer (i);
        // A sample the ring lacks keeps the block's value.
        ring.pop (out, std::size_t (std::max (0, numSamples)));
        const auto held = int (ring.read_available());
        // Pushing 512 but pulling 256 at a delay of 1000 leaves 1256, so the oldest 256 go; a ring
        // below the delay is not topped up here.
        if (held > delay)
            drop (ring, held - delay);
    }
    // With two rings and four channels, channels 2 and 3 copy channel 1; without rings the block
    // stays as it is.
    for (int i = std::max (1, n); i < channels && n > 0; ++i)
        block.copyFrom (i, 0, block, n - 1, 0, numSamples);
}

void DelayLine::discard (int k) noexcept
{
    for (auto& ring : rings)
        drop (*ring, k);
}

void DelayLine::empty() noexcept
{
    for (auto& ring : rings)
        ring->consume_all ([] (float) {});
}

void DelayLine::restart() noexcept
{
    for (auto& ring : rings)
    {
        // Old samples go first, or the zeros would queue behind them.
        ring->consume_all ([] (float) {});
        fillZeros (*ring, delay);
    }
}

int DelayLine::available (int channel) const noexcept
{
    return channel >= 0 && channel < int (rings.size()) ? int (rings[std::size_t (channel)]->read_available()) : 0;
}
}
