#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Tells the host and the parameter's listeners a control's current value when
// the control is built, by setting the parameter to its own value again.
class ParameterAnnouncer
{
public:
    // Nothing happens for an ID the store does not hold.
    static void reannounce (juce::AudioProcessorValueTreeState& store, const juce::String& parameterID);
};
