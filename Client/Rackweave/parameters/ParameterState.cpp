#include "ParameterState.h"

#include "NumberText.h"

#include <cmath>
#include <limits>
#include <map>

namespace rkw
{
namespace
{
// The names the parameter store uses in its state tree.
const juce::Identifier paramType ("PARAM");
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");
}

std::optional<double> ParameterState::parseValue (const juce::var& value)
{
    double number = 0.0;

    if (value.isInt() || value.isInt64() || value.isDouble())
    {
        number = static_cast<double> (value);
    }
    else if (value.isString())
    {
        const auto parsed = NumberText::parse (value.toString());

        if (! parsed)
            return std::nullopt;

        number = *parsed;
    }
    else
    {
        return std::nullopt;
    }

    if (! std::isfinite (number))
        return std::nullopt;

    return number;
}

juce::ValueTree ParameterState::sanitise (const juce::AudioProcessorValueTreeState& store,
                                          const juce::ValueTree& state)
{
    juce::ValueTree result (state.isValid() ? state.getType() : juce::Identifier ("PARAMETERS"));

    // First occurrence of each identifier; everything else passes through.
    std::map<juce::String, juce::var> saved;

    if (state.isValid())
    {
        result.copyPropertiesFrom (state, nullptr);

        for (const auto& child : state)
        {
            if (child.hasType (paramType))
                saved.emplace (child.getProperty (idProperty).toString(), child.getProperty (valueProperty));
            else
                result.appendChild (child.createCopy(), nullptr);
        }
    }

    for (auto* p : store.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);

        if (ranged == nullptr || store.getParameter (ranged->paramID) != ranged)
            continue;

        const auto& range = ranged->getNormalisableRange();
        auto plain = range.convertFrom0to1 (ranged->getDefaultValue());

        const auto found = saved.find (ranged->paramID);

        if (found != saved.end())
            if (const auto number = parseValue (found->second))
                plain = range.snapToLegalValue (
                    juce::jlimit (range.start, range.end, static_cast<float> (juce::jlimit (
                        static_cast<double> (std::numeric_limits<float>::lowest()),
                        static_cast<double> (std::numeric_limits<float>::max()), *number))));

        juce::ValueTree param (paramType);
        param.setProperty (idProperty, ranged->paramID, nullptr);
        param.setProperty (valueProperty, static_cast<double> (plain), nullptr);
        result.appendChild (param, nullptr);
    }

    return result;
}

void ParameterState::restore (juce::AudioProcessorValueTreeState& store, const juce::ValueTree& state)
{
    store.replaceState (sanitise (store, state));
}

void ParameterState::restore (juce::AudioProcessorValueTreeState& store, const juce::XmlElement& state)
{
    restore (store, juce::ValueTree::fromXml (state));
}
}
