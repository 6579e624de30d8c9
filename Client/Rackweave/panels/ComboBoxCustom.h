#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A choice list bound to one parameter when the store holds it; the panel adds the items.
class ComboBoxCustom : public juce::ComboBox
{
public:
    ComboBoxCustom (juce::AudioProcessorValueTreeState& store, const juce::String& parameterID);
    ~ComboBoxCustom() override;

    const juce::String& getParamID() const { return paramID; }
    bool isBound() const { return attachment != nullptr; }

private:
    juce::String paramID;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;
};
