#pragma once

#include "AudioParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace rkw
{
// A processor that holds nothing but the parameter store and the registry,
// built in the same order as the plug-in's processor: store without a layout,
// registry, then the store's state. For tools and tests that need the host's
// view of the parameters without a session. Audio passes through unchanged.
class BareProcessor : public juce::AudioProcessor
{
public:
    BareProcessor();

    juce::AudioProcessorValueTreeState store;
    AudioParameter registry;

    const juce::String getName() const override { return "Rackweave parameters"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    // The store's state as XML, and back through the sanitising restore.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BareProcessor)
};
}
