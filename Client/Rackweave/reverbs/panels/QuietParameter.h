#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Reads and writes a whole-number unit parameter by its name ("BRIC_M7_1: Size";
// the identifier is the name with every blank replaced by an underscore).
// A write tells neither the host nor any listener or attachment, yet it lands
// in the parameter store's tree as well as in the parameter, so a state saved
// either way carries it.
class QuietParameter
{
public:
    static juce::String idFor (const juce::String& name) { return name.replace (" ", "_"); }

    // The value limited to the range, snapped and truncated; 0 for a name the store lacks.
    static int get (juce::AudioProcessorValueTreeState& store, const juce::String& name);

    // Nothing for a name the store lacks.
    static void set (juce::AudioProcessorValueTreeState& store, const juce::String& name, int value);
};
