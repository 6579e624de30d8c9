#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <unordered_map>
#include <vector>

namespace rkw
{
// The parameters that the store manages, in the processor's order, each
// found by its identifier in constant time. Built once the store holds all
// of its parameters; saving and restoring the state use it so that a state
// of thousands of parameters is matched in one pass.
class ParameterIndex
{
public:
    explicit ParameterIndex (const juce::AudioProcessorValueTreeState& store);

    int size() const { return int (parameters.size()); }
    juce::RangedAudioParameter* at (int position) const { return parameters[std::size_t (position)]; }

    // The position of the parameter with this identifier, or -1.
    int positionOf (const juce::String& id) const;
    juce::RangedAudioParameter* find (const juce::String& id) const;

private:
    std::vector<juce::RangedAudioParameter*> parameters;
    std::unordered_map<juce::String, int> positions;
};
}
