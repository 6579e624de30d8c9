#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A labelled toggle button bound to one parameter; the panel sets its text.
class TextButtonCustom : public juce::TextButton
{
public:
    TextButtonCustom (juce::AudioProcessorValueTreeState& store, const juce::String& parameterID);
    ~TextButtonCustom() override;

    const juce::String& getParamID() const { return paramID; }
    bool isBound() const { return attachment != nullptr; }

private:
    juce::String paramID;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
};
