/*
 * Creates the host parameters from a table, row by row, and files each one under its group, so
 * that a control index is a position in the group's list. A row's name is made from prefix and
 * control, its identifier from the name; then grouping, range and uniqueness are checked before
 * the store receives the parameter. A fault in the table throws std::logic_error out of the
 * constructor. Later lookups only read what was built.
 */
#include "AudioParameter.h"

#include "ParameterTable.h"
#include "WholeNumberParameter.h"

#include <cmath>
#include <stdexcept>

namespace rkw
{
namespace
{
struct PrefixException
{
    // Matched as a whole: CS_HEDD_1 is shortened, while a group named CS_HEDD_2 would keep its
    // full name.
    const char* group;
    const char* prefix;
};

// Groups whose parameter names don't start with the group name.
constexpr PrefixException prefixExceptions[] = {
    { "CS_HEDD_1",     "CS_HEDD" },
    { "NEVE_33609N_1", "NEVE_33609N" },
    { "SSL_BUSPLUS_1", "SSL_BP" },
};

// Units a rack server may offer that have no controls and so no group.
constexpr const char* paramlessModelCodes[] = {
    "ANT_GAL", "ANT_LOOP", "ANT_ORION", "DOL_A361", "EU_LOOP",
    "FR_LOOP", "LYNX_LOOP", "MY_ADDA", "PAC_MICRO", "WAVES_L2",
};

// Being noreturn, it lets makeParameter end in a call to it without returning a value.
[[noreturn]] void refuse (const juce::String& what, const juce::String& identifier)
{
    throw std::logic_error ((what + ": " + identifier).toStdString());
}

bool isWhole (float v)
{
    // The floor of an infinity equals itself, so without the first test an infinity would pass as
    // whole.
    return std::isfinite (v) && std::floor (v) == v;
}

void checkDefinition (const ParameterDefinition& def, const juce::String& identifier)
{
    // A NaN default would slip through both comparisons with the bounds, since each would be
    // false. The step must be finite even for kinds that do not use it.
    const bool finite = std::isfinite (def.minimum) && std::isfinite (def.maximum)
                        && std::isfinite (def.defaultValue) && std::isfinite (def.step);

    // The bounds must differ, because normalising a value divides by their distance; 5 to 5 would
    // divide by zero. The default may lie on either bound.
    if (! finite || ! (def.minimum < def.maximum)
        || def.defaultValue < def.minimum || def.defaultValue > def.maximum)
        refuse ("parameter definition out of range", identifier);

    switch (def.kind)
    {
        case ParameterKind::integer:
            // makeParameter rounds these three to int, so a fraction would otherwise change the
            // range without notice.
            if (! isWhole (def.minimum) || ! isWhole (def.maximum) || ! isWhole (def.defaultValue))
                refuse ("integer parameter with fractional bounds or default", identifier);
            break;
        case ParameterKind::floatFromBounds:
            break;
        case ParameterKind::floatFromRange:
            // A step as wide as the range is still accepted: 0 to 1 with step 1 leaves just the
            // two ends.
            if (! (def.step > 0.0f) || def.step > def.maximum - def.minimum)
                refuse ("parameter range with an unusable step", identifier);
            break;
    }
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterDefinition& def,
                                                            const juce::ParameterID& id,
                                                            const juce::String& name)
{
    switch (def.kind)
    {
        case ParameterKind::integer:
            return std::make_unique<WholeNumberParameter> (id, name,
                                                           juce::roundToInt (def.minimum),
                                                           juce::roundToInt (def.maximum),
                                                           juce::roundToInt (def.defaultValue));
        case ParameterKind::floatFromBounds:
            // The definition's step is not passed on; this constructor sets its own interval of
            // 0.01.
            return std::make_unique<juce::AudioParameterFloat> (id, name, def.minimum, def.maximum,
                                                                def.defaultValue);
        case ParameterKind::floatFromRange:
            return std::make_unique<juce::AudioParameterFloat> (
                id, name, juce::NormalisableRange<float> (def.minimum, def.maximum, def.step),
                def.defaultValue);
    }

    refuse ("unknown parameter kind", id.getParamID());
}
}

AudioParameter::AudioParameter (juce::AudioProcessorValueTreeState& store)
    : AudioParameter (store, ParameterTable::begin(), ParameterTable::end())
{
}

AudioParameter::AudioParameter (juce::AudioProcessorValueTreeState& store,
                                const ParameterDefinition* first,
                                const ParameterDefinition* last)
{
    createParameters (store, first, last);

    for (auto* code : paramlessModelCodes)
        paramlessModelSet.insert (code);
}

void AudioParameter::createParameters (juce::AudioProcessorValueTreeState& store,
                                       const ParameterDefinition* first,
                                       const ParameterDefinition* last)
{
    // A parameter added after the store has its state would miss the state
    // tree and so never be saved or restored.
    if (store.state.isValid())
        throw std::logic_error ("parameters must be created before the parameter store has a state");

    const juce::String* currentGroup = nullptr;

    for (auto* def = first; def != last; ++def)
    {
        const juce::String group (def->group);
        const auto name = parameterName (group, def->control);
        const auto identifier = identifierFor (name);

        // An existing group is accepted only while it is still the current one: rows of groups A,
        // A, B pass, but A, B, A is refused at the third row.
        auto [entry, isNewGroup] = instanceParamMap.try_emplace (group);

        // Control indices are row positions, so a group's rows must stay together.
        if (! isNewGroup && (currentGroup == nullptr || *currentGroup != group))
            refuse ("parameter group split in two", identifier);

        // Points to the map's own key, which stays in place as std::map grows; the local group is
        // gone after this pass.
        currentGroup = &entry->first;

        // Comes before the parameter is built, so a bad row adds nothing, though the rows before
        // it are already in the store.
        checkDefinition (*def, identifier);

        // The store would silently drop a second parameter with the same
        // identifier; that is a table fault, never to be papered over.
        if (store.getParameter (identifier) != nullptr)
            refuse ("duplicate parameter identifier", identifier);

        // Ownership moves into the store's processor; the registry keeps only the returned
        // pointer. The name shown to the host keeps its blanks, unlike the identifier.
        auto* added = store.createAndAddParameter (
            makeParameter (*def, juce::ParameterID { identifier, versionHint }, name));

        if (added == nullptr)
            refuse ("parameter store refused parameter", identifier);

        entry->second.push_back (added);
    }
}

const AudioParameter::ParameterList& AudioParameter::instanceParams (const juce::String& instanceName) const noexcept
{
    const auto found = instanceParamMap.find (instanceName);
    // A miss returns the member list, not a temporary, so the reference stays usable after the
    // call.
    return found != instanceParamMap.end() ? found->second : emptyList;
}

bool AudioParameter::isKnownEquipment (const juce::String& instanceName, const juce::String& modelCode) const
{
    // The two sets have different keys: a known instance name is enough whatever the model code,
    // and a listed model code is enough whatever the instance name.
    return instanceParamMap.find (instanceName) != instanceParamMap.end()
           || paramlessModelSet.find (modelCode) != paramlessModelSet.end();
}

juce::String AudioParameter::prefixFor (const juce::String& group)
{
    for (const auto& exception : prefixExceptions)
        if (group == exception.group)
            return exception.prefix;

    return group;
}

juce::String AudioParameter::parameterName (const juce::String& group, const juce::String& control)
{
    // For group SSL_BUSPLUS_1 and a control named Ratio this gives "SSL_BP: Ratio".
    return prefixFor (group) + ": " + control;
}

juce::String AudioParameter::identifierFor (const juce::String& parameterName)
{
    // The colon stays, so "SSL_BP: Ratio" becomes "SSL_BP:_Ratio". Names that differ only in blank
    // against underscore get the same identifier, and createParameters refuses the second.
    return parameterName.replaceCharacter (' ', '_');
}
}
