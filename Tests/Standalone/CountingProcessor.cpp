/*
 * Measures the audio blocks a host hands over and then passes them on to MainProcessor. The
 * counters are static, so a test can read them without holding the processor, even after it was
 * deleted.
 */
#include "CountingProcessor.h"

// The holder creates its processor through the deliverables' entry.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new rkw::test::CountingProcessor();
}

namespace rkw::test
{
std::atomic<int> CountingProcessor::blocks { 0 };
std::atomic<int> CountingProcessor::largestBlock { 0 };
std::atomic<float> CountingProcessor::largestInput { 0.0f };
std::atomic<bool> CountingProcessor::deletedBeforeEditor { false };
std::atomic<int> CountingProcessor::alive { 0 };

CountingProcessor::CountingProcessor()
{
    ++alive;
}

CountingProcessor::~CountingProcessor()
{
    if (getActiveEditor() != nullptr)
        deletedBeforeEditor = true;
    --alive;
}

// `alive` is left out: it follows the processors that exist, and clearing it would make the next
// destructor take it below zero.
void CountingProcessor::resetCounters()
{
    blocks = 0;
    largestBlock = 0;
    largestInput = 0.0f;
    deletedBeforeEditor = false;
}

void CountingProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    largestBlock = juce::jmax (largestBlock.load(), buffer.getNumSamples());
    float peak = 0.0f;
    // The peak is taken before MainProcessor runs, as that may overwrite the buffer.
    for (int c = 0; c < getTotalNumInputChannels(); ++c)
        peak = juce::jmax (peak, buffer.getMagnitude (c, 0, buffer.getNumSamples()));
    largestInput = juce::jmax (largestInput.load(), peak);
    ++blocks;
    MainProcessor::processBlock (buffer, midi);
}
}
