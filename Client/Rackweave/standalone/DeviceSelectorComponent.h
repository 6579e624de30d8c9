#pragma once

#include "AudioDeviceSettingsPanel.h"
#include "PanelSetup.h"

// The audio device chooser of the standalone program: device type, output
// device, input device (when asked for and the type has separate inputs),
// output channels in stereo pairs, sample rate and buffer size, each applied
// to the device manager at once. Unlike the framework's own selector it
// offers no input channels and no MIDI, and lists only devices that can run
// at 44100 Hz or more, and only such rates.
class DeviceSelectorComponent : public juce::Component,
                                private juce::ChangeListener
{
public:
    DeviceSelectorComponent (juce::AudioDeviceManager& deviceManager, int maxOutputChannels,
                             bool offerInputDevice = false);
    ~DeviceSelectorComponent() override;

    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

    int getItemHeight() const { return itemHeight; }
    juce::AudioDeviceManager& getDeviceManager() { return deviceManager; }
    AudioDeviceSettingsPanel* getSettingsPanel() { return panel.get(); }
    juce::ComboBox* getDeviceTypeBox() { return deviceTypeBox.get(); }

    static juce::String getNoDeviceString();

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void updateAllControls();
    void updateDeviceType();

    juce::AudioDeviceManager& deviceManager;
    std::unique_ptr<juce::ComboBox> deviceTypeBox;
    std::unique_ptr<juce::Label> deviceTypeLabel;
    std::unique_ptr<AudioDeviceSettingsPanel> panel;
    juce::String panelTypeName;
    const int itemHeight = 24;
    PanelSetup setup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceSelectorComponent)
};
