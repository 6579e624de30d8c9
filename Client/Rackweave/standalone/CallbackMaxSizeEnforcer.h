#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

// Sits between an audio device and its real callback: a device that delivers
// more samples in one call than the buffer size it announced when it started
// is cut into consecutive pieces of at most that size, with every channel
// pointer advanced to the piece's first sample. The pointer arrays are sized
// when the device starts, so the audio path allocates nothing.
class CallbackMaxSizeEnforcer : public juce::AudioIODeviceCallback
{
public:
    explicit CallbackMaxSizeEnforcer (juce::AudioIODeviceCallback& inner);

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    // The limit recorded at the last start; 0 before any.
    int getMaximumBlockSize() const { return maximumBlockSize; }

    // Records the limit and channel counts as a device start would.
    void prepare (int maximumSamples, int numInputs, int numOutputs);

private:
    juce::AudioIODeviceCallback& inner;
    int maximumBlockSize = 0;
    std::vector<const float*> inputPieces;
    std::vector<float*> outputPieces;
};
