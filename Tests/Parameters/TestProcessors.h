#pragma once

#include "BareProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace rkw::test
{
// A processor with a parameter store and nothing in it, for feeding the
// registry tables of its own.
class EmptyStoreProcessor : public juce::AudioProcessor
{
public:
    EmptyStoreProcessor() : store (*this, nullptr) {}

    juce::AudioProcessorValueTreeState store;

    const juce::String getName() const override { return "empty"; }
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
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// The parameter of the given name, or nullptr; looked up the way the reverb
// panels do, through the identifier rule and the store.
juce::RangedAudioParameter* parameterNamed (BareProcessor& processor, const juce::String& name);

// Every parameter of the processor, in its order.
std::vector<juce::RangedAudioParameter*> allParameters (juce::AudioProcessor& processor);

float plainValue (const juce::RangedAudioParameter& p);
float plainDefault (const juce::RangedAudioParameter& p);
bool isInt (const juce::RangedAudioParameter& p);
}
