#pragma once

#include "CallbackMaxSizeEnforcer.h"
#include "RackweaveDeviceManager.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <memory>

// What a host is to the plug-in, in the standalone program: creates the one
// processor, opens an audio device and drives the processor from the device's
// callback through a player. Keeps the device choice, the input-mute flag and
// the processor's state in the program's settings file. While the mute flag
// is set the processor's audio input is silence. Built and destroyed on the
// message thread; the device thread only runs the audio callback.
class RackweavePluginHolder : public juce::AudioIODeviceCallback,
                              private juce::Timer,
                              private juce::Value::Listener
{
public:
    struct PluginInOuts
    {
        short numIns;
        short numOuts;
    };

    class SettingsComponent;

    RackweavePluginHolder (juce::PropertySet* settings, const juce::String& preferredDefaultDeviceName,
                           const juce::Array<PluginInOuts>& channelConfiguration);
    ~RackweavePluginHolder() override;

    virtual void createPlugin();
    virtual void deletePlugin();

    void startPlaying();
    void stopPlaying();

    void savePluginState();
    void reloadPluginState();
    void saveAudioDeviceState();
    void reloadAudioDeviceState (bool enableAudioInput, const juce::String& preferredDefaultDeviceName);

    void showAudioSettingsDialog();

    int getNumInputChannels() const;
    int getNumOutputChannels() const;

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    bool isInputMuted() const { return muteInput.load(); }

    juce::PropertySet* settings;
    std::unique_ptr<juce::AudioProcessor> processor;
    RackweaveDeviceManager deviceManager;
    juce::AudioProcessorPlayer player;
    juce::Array<PluginInOuts> channelConfiguration;
    bool processorHasPotentialFeedbackLoop = true;
    std::atomic<bool> muteInput { true };
    juce::Value shouldMuteInput;
    juce::AudioBuffer<float> emptyBuffer;
    CallbackMaxSizeEnforcer maxSizeEnforcer { *this };

private:
    void init (bool enableAudioInput, const juce::String& preferredDefaultDeviceName);
    void timerCallback() override {}
    void valueChanged (juce::Value& value) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackweavePluginHolder)
};
