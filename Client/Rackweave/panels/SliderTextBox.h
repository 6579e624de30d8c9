#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A numeric field with increment and decrement buttons, bound to one parameter.
class SliderTextBox : public juce::Slider
{
public:
    SliderTextBox (juce::AudioProcessorValueTreeState& store, const juce::String& parameterID);
    ~SliderTextBox() override;

    bool isBound() const { return attachment != nullptr; }

    // The text box and the buttons draw themselves.
    void paint (juce::Graphics&) override {}

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};
