#pragma once

#include "DummyAudioDevice.h"

// A device type whose devices are described by a table rather than found on
// the machine. The standalone program offers it when RACKWEAVE_DUMMY_AUDIO=1.
class DummyAudioDeviceType : public juce::AudioIODeviceType
{
public:
    DummyAudioDeviceType (const juce::String& typeName, std::vector<DummyAudioDevice::Description> devices,
                          bool separateInputsAndOutputs = false);

    // The single stereo device the program runs on without a sound card.
    static std::unique_ptr<DummyAudioDeviceType> createDefault();

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames = false) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return separate; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName,
                                       const juce::String& inputDeviceName) override;

private:
    std::vector<DummyAudioDevice::Description> devices;
    const bool separate;
};
