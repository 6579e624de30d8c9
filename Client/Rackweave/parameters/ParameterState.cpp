#include "ParameterState.h"

#include "NumberText.h"

#include <cmath>
#include <limits>
#include <vector>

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
    return sanitise (ParameterIndex (store), state);
}

juce::ValueTree ParameterState::sanitise (const ParameterIndex& index, const juce::ValueTree& state)
{
    juce::ValueTree result (state.isValid() ? state.getType() : juce::Identifier ("PARAMETERS"));

    // The saved value of each parameter by its position, first occurrence
    // only; children of other types pass through.
    std::vector<const juce::var*> saved (std::size_t (index.size()), nullptr);

    if (state.isValid())
    {
        result.copyPropertiesFrom (state, nullptr);

        for (const auto& child : state)
        {
            if (child.hasType (paramType))
            {
                const int position = index.positionOf (child.getProperty (idProperty).toString());
                if (position >= 0 && saved[std::size_t (position)] == nullptr)
                {
                    // A child without a value still counts as the first one.
                    static const juce::var noValue;
                    const auto* value = child.getPropertyPointer (valueProperty);
                    saved[std::size_t (position)] = value != nullptr ? value : &noValue;
                }
            }
            else
            {
                result.appendChild (child.createCopy(), nullptr);
            }
        }
    }

    for (int position = 0; position < index.size(); ++position)
    {
        auto* ranged = index.at (position);
        const auto& range = ranged->getNormalisableRange();
        auto plain = range.convertFrom0to1 (ranged->getDefaultValue());

        if (const auto* value = saved[std::size_t (position)])
            if (const auto number = parseValue (*value))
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
