#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A two-state push button or toggle drawn from a two-state image (off in the top
// half, on in the bottom half), stretched to the button. Bound to a parameter,
// or, built without arguments, an unbound switch with a built-in picture.
class SwitchCustom : public juce::ToggleButton
{
public:
    SwitchCustom (juce::AudioProcessorValueTreeState& store, const juce::String& parameterID, const juce::String& picturePath);
    SwitchCustom();
    ~SwitchCustom() override;

    const juce::String& getParamID() const { return paramID; }
    bool isBound() const { return attachment != nullptr; }
    const juce::Image& getOnImage() const { return onImage; }
    const juce::Image& getOffImage() const { return offImage; }

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

protected:
    void enablementChanged() override;
    void parentHierarchyChanged() override;

private:
    void cut();

    juce::String paramID;
    juce::Image image;
    juce::Image onImage;
    juce::Image offImage;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
};
