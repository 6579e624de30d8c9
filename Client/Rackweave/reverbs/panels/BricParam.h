#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A slider that is never shown, bound to one parameter so that the parameter
// store keeps a widget for it; announces the parameter's current value once
// when built.
class BricParam : public juce::Slider
{
public:
    BricParam (juce::AudioProcessorValueTreeState& store, const juce::String& parameterID);
    ~BricParam() override;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};
