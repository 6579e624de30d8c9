#pragma once

#include "DeviceSelectorComponent.h"
#include "RackweavePluginHolder.h"

// The content of the "Audio Output Devices" dialog: when input and output
// could feed back, a "Mute audio input" toggle tied to the holder's mute flag
// above the device selector (which then offers the input device too).
class RackweavePluginHolder::SettingsComponent : public juce::Component
{
public:
    SettingsComponent (RackweavePluginHolder& owner, juce::AudioDeviceManager& deviceManager, int maxOutputChannels);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;
    void setToRecommendedSize();

    DeviceSelectorComponent& getDeviceSelector() { return deviceSelector; }
    juce::ToggleButton& getMuteButton() { return shouldMuteButton; }

private:
    RackweavePluginHolder& owner;
    DeviceSelectorComponent deviceSelector;
    juce::Label shouldMuteLabel { {}, "Feedback Loop:" };
    juce::ToggleButton shouldMuteButton { "Mute audio input" };
    bool isResizing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsComponent)
};
