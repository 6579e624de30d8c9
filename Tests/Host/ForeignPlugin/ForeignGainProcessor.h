/*
 * Declares a stereo effect without editor, MIDI or tail, whose lasting data is all in its
 * parameter state. The processor owns that state and reads the gain through a pointer into it.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A gain control of the kind any small JUCE plug-in is: parameters in a
// value-tree state, its state restored as text.
class ForeignGainProcessor : public juce::AudioProcessor
{
public:
    ForeignGainProcessor();

    const juce::String getName() const override { return "Foreign Gain"; }
    // Nothing to prepare: a block's result depends on neither the sample rate nor earlier blocks.
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void*, int) override;

private:
    juce::AudioProcessorValueTreeState state;
    // Points at a value the state owns, so it is not deleted here. The constructor sets it, and
    // processBlock uses it without a null check, so the id looked up must stay one the layout
    // declares.
    std::atomic<float>* gain = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ForeignGainProcessor)
};
