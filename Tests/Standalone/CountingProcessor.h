#pragma once

#include "MainProcessor.h"

#include <atomic>

namespace rkw::test
{
// The product's processor, counting what the standalone host hands it.
class CountingProcessor : public MainProcessor
{
public:
    CountingProcessor();
    ~CountingProcessor() override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    static std::atomic<int> blocks;
    static std::atomic<int> largestBlock;
    static std::atomic<float> largestInput;
    // Set when the processor was deleted while its editor still existed.
    static std::atomic<bool> deletedBeforeEditor;
    static std::atomic<int> alive;

    static void resetCounters();
};
}
