#pragma once

#include "MessageThreadPause.h"
#include "ParameterIndex.h"
#include "Session.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

// The plug-in's audio processor: a thin shell that owns the parameter store
// and the Session, hands every block to Session::process and carries the
// plug-in state as XML.
class MainProcessor : public juce::AudioProcessor
{
public:
    static constexpr int versionCode = 0x80207;           // 8.2.7
    static constexpr int oldestRestorableVersion = 0x60008; // 6.0.8

    // The editor comes from a library above the session; the deliverable that
    // creates the processor says how to make it. Without one (tests, tools)
    // the framework's generic editor stands in.
    using EditorFactory = std::function<juce::AudioProcessorEditor* (MainProcessor&, rkw::Session&)>;

    explicit MainProcessor (rkw::SessionOptions options = {}, EditorFactory editorFactory = {});
    ~MainProcessor() override;

    const juce::String getName() const override { return "Rackweave"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void reset() override;
    void numChannelsChanged() override;

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    bool isBusesLayoutSupported (const BusesLayout&) const override;

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    juce::AudioProcessorValueTreeState& getParameterState() { return parameterState; }
    rkw::Session& getSession() { return session; }

    // Block duration in whole milliseconds, rounded up.
    static float blockDurationMs (int blockSize, double sampleRate);
    // The delay in samples, truncated.
    static int latencySamplesFor (double delayMs, double sampleRate);

private:
    static BusesProperties stereoBuses();
    static std::unique_ptr<juce::XmlElement> stateXml (const void* data, int sizeInBytes);
    void restoreChains (const juce::XmlElement& chains);
    void processAudioBlock (juce::AudioBuffer<float>&, bool bypassed);

    // A host may make and delete the plug-in on a thread of its own while the
    // message thread runs the parameter store's flush timer (which walks the
    // store's parameters and tree), a session timer or a message to one of
    // them. The message thread is parked while the members are built and
    // while they go: declared first, this goes last.
    rkw::MessageThreadPause membersPause;
    juce::AudioProcessorValueTreeState parameterState;
    rkw::Session session;
    // Built once the session has created every parameter.
    rkw::ParameterIndex parameterIndex;
    // The order the framework writes the parameters in, fixed once the tree is set.
    std::vector<int> parameterSaveOrder;
    EditorFactory editorFactory;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainProcessor)
};
