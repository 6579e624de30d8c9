#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "SampleRing.h"

#include <array>
#include <memory>
#include <vector>

namespace rkw
{
// The local delay of the host's input: one ring per input channel holding
// the last `delaySamples` input samples, so that pull gives the input exactly
// that many samples late. The audio thread is both writer and reader; after
// construction nothing allocates.
class DelayLine
{
public:
    // The rings' size unless the builder gives one; the delay is at most
    // the rings' size.
    static constexpr int ringSize = 500000;

    // Every ring starts holding delaySamples zeros. ringEntries 0: ringSize.
    DelayLine (int numChannels, int delaySamples, int ringEntries = 0);
    ~DelayLine();

    // Appends the block's first channels; samples that do not fit are dropped.
    void push (const juce::AudioBuffer<float>& block, int numSamples) noexcept;
    // Replaces the block by the delayed samples; channels beyond the rings get
    // a copy of the last one. Keeps at most delaySamples in every ring.
    void pull (juce::AudioBuffer<float>& block, int numSamples) noexcept;
    // Throws away up to k samples of every ring.
    void discard (int k) noexcept;
    // Empties every ring.
    void empty() noexcept;
    // Empties every ring and refills it with delaySamples zeros, so that the
    // output stays on the delayed timeline.
    void restart() noexcept;

    int getNumChannels() const noexcept { return int (rings.size()); }
    int getDelaySamples() const noexcept { return delay; }
    int available (int channel) const noexcept;

private:
    using Ring = SampleRing::Ring<float>;
    void fillZeros (Ring& ring, int count) noexcept;
    void drop (Ring& ring, int count) noexcept;

    std::vector<std::unique_ptr<Ring>> rings;
    const int delay;
    std::array<float, 1024> scratch {};
};
}
