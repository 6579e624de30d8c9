#pragma once

#include "ChannelSelectorListBox.h"
#include "PanelSetup.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DeviceSelectorComponent;

// The rows of one device type: output device, input device, active output
// channels, sample rate, buffer size and the device buttons. Rows come and go with the open
// device; every change of the device manager refreshes them.
class AudioDeviceSettingsPanel : public juce::Component,
                                 private juce::ChangeListener
{
public:
    AudioDeviceSettingsPanel (juce::AudioIODeviceType& type, const PanelSetup& setup, int itemHeight,
                              DeviceSelectorComponent& parent);
    ~AudioDeviceSettingsPanel() override;

    void resized() override;
    void updateAllControls();

    juce::ComboBox* getOutputDeviceBox() { return outputDeviceDropDown.get(); }
    juce::ComboBox* getInputDeviceBox() { return inputDeviceDropDown.get(); }
    juce::ComboBox* getSampleRateBox() { return sampleRateDropDown.get(); }
    juce::ComboBox* getBufferSizeBox() { return bufferSizeDropDown.get(); }
    ChannelSelectorListBox* getOutputChannelList() { return outputChanList.get(); }
    juce::TextButton* getTestButton() { return testButton.get(); }
    juce::Label* getOutputDeviceLabel() { return outputDeviceLabel.get(); }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void updateOutputsComboBox();
    void updateSampleRateComboBox (juce::AudioIODevice* device);
    void updateBufferSizeComboBox (juce::AudioIODevice* device);
    void updateControlPanelButton();
    void updateResetButton();
    void updateSelectedOutput();
    void updateInputsComboBox();
    void applyOutputDevice();
    void applyInputDevice();
    void applySampleRate();
    void applyBufferSize();
    void showErrorIfAny (const juce::String& error);
    void showDeviceControlPanel();
    void resetDevice();

    juce::AudioIODeviceType& type;
    const PanelSetup setup;
    const int itemHeight;
    DeviceSelectorComponent& parent;

    std::unique_ptr<juce::ComboBox> outputDeviceDropDown, inputDeviceDropDown, sampleRateDropDown, bufferSizeDropDown;
    std::unique_ptr<juce::Label> outputDeviceLabel, inputDeviceLabel, outputChanLabel, sampleRateLabel, bufferSizeLabel;
    std::unique_ptr<juce::TextButton> testButton, showUIButton, resetDeviceButton;
    std::unique_ptr<ChannelSelectorListBox> outputChanList;
    // The alert of the last failed change; a new one replaces it, and it goes
    // with the panel.
    juce::Component::SafePointer<juce::AlertWindow> messageBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceSettingsPanel)
};
