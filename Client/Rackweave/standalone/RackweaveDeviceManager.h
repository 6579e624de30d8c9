#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// The standalone program's device manager: the machine's ALSA and JACK
// devices, or, with RACKWEAVE_DUMMY_AUDIO=1 in the environment, only a device
// without hardware (for machines without a sound card, and for tests).
class RackweaveDeviceManager : public juce::AudioDeviceManager
{
public:
    static bool dummyAudioRequested();

    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;
};
