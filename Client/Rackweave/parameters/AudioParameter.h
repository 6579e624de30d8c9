#pragma once

#include "ParameterDefinition.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <unordered_set>
#include <vector>

namespace rkw
{
// The registry of every equipment instance's host-automatable parameters.
// Construction creates the whole fixed set in the processor's parameter store,
// in one fixed order, and keeps each instance's parameters in control order.
// After construction nothing changes it, so the message thread and the
// session thread read it without a lock.
//
// The parameters belong to the processor; the lists hold non-owning pointers,
// valid as long as the processor that owns the store.
class AudioParameter
{
public:
    using ParameterList = std::vector<juce::RangedAudioParameter*>;
    using InstanceMap = std::map<juce::String, ParameterList>;

    // Carried by every parameter's identifier: the plug-in's version code 8.2.7.
    static constexpr int versionHint = 524807;

    // Creates every parameter of the built-in table. The store must not have a
    // state yet, so that every parameter is bound when the state arrives.
    explicit AudioParameter (juce::AudioProcessorValueTreeState& store);

    // Creates the parameters of [first, last) instead of the built-in table.
    // Throws std::logic_error naming the identifier when one is already in the
    // store or a definition is unusable.
    AudioParameter (juce::AudioProcessorValueTreeState& store,
                    const ParameterDefinition* first,
                    const ParameterDefinition* last);

    AudioParameter (const AudioParameter&) = delete;
    AudioParameter& operator= (const AudioParameter&) = delete;

    // The instance's parameters in control order; an empty list for a name
    // without a group. Never adds an entry. The reference stays valid for the
    // registry's whole life.
    const ParameterList& instanceParams (const juce::String& instanceName) const noexcept;

    const InstanceMap& instances() const noexcept { return instanceParamMap; }

    // Model codes of the units that have no controls at all.
    const std::unordered_set<juce::String>& paramlessModels() const noexcept { return paramlessModelSet; }

    // True when the instance has a group or the model has no controls; a unit
    // for which this is false needs a newer plug-in.
    bool isKnownEquipment (const juce::String& instanceName, const juce::String& modelCode) const;

    // The start of a group's parameter names: the group name, except for the
    // few groups whose names use a shorter prefix.
    static juce::String prefixFor (const juce::String& group);

    // "<prefix>: <control>", the control name kept exactly.
    static juce::String parameterName (const juce::String& group, const juce::String& control);

    // The parameter name with every blank replaced by an underscore.
    static juce::String identifierFor (const juce::String& parameterName);

private:
    void createParameters (juce::AudioProcessorValueTreeState& store,
                           const ParameterDefinition* first,
                           const ParameterDefinition* last);

    InstanceMap instanceParamMap;
    std::unordered_set<juce::String> paramlessModelSet;
    const ParameterList emptyList;
};
}
