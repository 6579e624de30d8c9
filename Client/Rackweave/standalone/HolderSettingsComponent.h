#pragma once

#include "DeviceSelectorComponent.h"
#include "RackweavePluginHolder.h"

// The content of the "Audio Output Devices" dialog: the device selector, with
// room for one more row when input and output could feed back.
class RackweavePluginHolder::SettingsComponent : public juce::Component
{
public:
    SettingsComponent (RackweavePluginHolder& owner, juce::AudioDeviceManager& deviceManager, int maxOutputChannels);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;
    void setToRecommendedSize();

    DeviceSelectorComponent& getDeviceSelector() { return deviceSelector; }

private:
    RackweavePluginHolder& owner;
    DeviceSelectorComponent deviceSelector;
    bool isResizing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsComponent)
};
