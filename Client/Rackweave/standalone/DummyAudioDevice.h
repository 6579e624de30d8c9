#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <vector>

// An audio device without hardware: a thread of its own calls the callback at
// the pace the sample rate and buffer size give, with silent input. It lets
// the standalone program run, and be tested, on a machine without a sound
// card. A device may be told to deliver a multiple of the buffer size it
// announces, as some drivers do.
class DummyAudioDevice : public juce::AudioIODevice,
                         private juce::Thread
{
public:
    struct Description
    {
        juce::String name;
        juce::StringArray outputNames;
        juce::StringArray inputNames;
        juce::Array<double> sampleRates;
        juce::Array<int> bufferSizes;
        int deliveredBlocksPerCallback = 1;
    };

    DummyAudioDevice (const Description& description, const juce::String& typeName);
    ~DummyAudioDevice() override;

    juce::StringArray getOutputChannelNames() override { return description.outputNames; }
    juce::StringArray getInputChannelNames() override { return description.inputNames; }
    juce::Array<double> getAvailableSampleRates() override { return description.sampleRates; }
    juce::Array<int> getAvailableBufferSizes() override { return description.bufferSizes; }
    int getDefaultBufferSize() override;

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    // Callbacks made since the device was created.
    int getCallbackCount() const { return callbackCount.load(); }

private:
    void run() override;

    const Description description;
    bool opened = false;
    double sampleRate = 0.0;
    int bufferSize = 0;
    juce::BigInteger activeInputs, activeOutputs;
    juce::CriticalSection callbackLock;
    juce::AudioIODeviceCallback* callback = nullptr;
    std::atomic<int> callbackCount { 0 };
    juce::AudioBuffer<float> inputs, outputs;
};
