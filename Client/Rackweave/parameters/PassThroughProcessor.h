#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace rkw
{
// The inert part of a processor that exists only to hold a parameter store:
// audio passes through unchanged, no MIDI, no editor, one program and no
// state unless a subclass saves some. Subclasses own their store, so that each
// builds it with the layout and in the order it needs.
class PassThroughProcessor : public juce::AudioProcessor
{
public:
    PassThroughProcessor (const juce::String& name, const BusesProperties& buses);

    const juce::String getName() const override { return name; }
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

    // Stereo in and out, as the plug-in's own processor declares them.
    static BusesProperties stereoInOut();

private:
    const juce::String name;
};
}
