#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// What the device selector hands its settings panel, and the panel its
// channel list.
struct PanelSetup
{
    juce::AudioDeviceManager* manager = nullptr;
    int minNumInputChannels = 0;
    int maxNumInputChannels = 0;
    int minNumOutputChannels = 2;
    int maxNumOutputChannels = 2;
    bool useStereoPairs = true;
    // A row to choose the input device, for types with separate inputs.
    bool offerInputDevice = false;
};
