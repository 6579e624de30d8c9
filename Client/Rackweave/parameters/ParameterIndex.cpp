/*
 * Gathers the store's parameters once into a list and maps each identifier to its list position,
 * so later lookups need no search.
 */
#include "ParameterIndex.h"

namespace rkw
{
ParameterIndex::ParameterIndex (const juce::AudioProcessorValueTreeState& store)
{
    const auto& all = store.processor.getParameters();
    parameters.reserve (std::size_t (all.size()));
    positions.reserve (std::size_t (all.size()));
    for (auto* p : all)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        // Parameters the processor holds beside the store's are not part of
        // its state.
        if (ranged == nullptr || store.getParameter (ranged->paramID) != ranged)
            continue;
        // The list's size before the push is the new position. A repeated identifier is not
        // inserted, so the first one stays and list and map keep equal length.
        if (positions.emplace (ranged->paramID, int (parameters.size())).second)
            parameters.push_back (ranged);
    }
}

int ParameterIndex::positionOf (const juce::String& id) const
{
    const auto it = positions.find (id);
    return it != positions.end() ? it->second : -1;
}

juce::RangedAudioParameter* ParameterIndex::find (const juce::String& id) const
{
    const int position = positionOf (id);
    return position >= 0 ? at (position) : nullptr;
}
}
