#include "ParameterState.h"

#include "NumberText.h"

#include <algorithm>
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

namespace
{
// The plain value every parameter takes from a saved state: that of the first
// "PARAM" entry with its identifier when it is a finite number (clamped into
// the range and snapped to its step), the default otherwise.
class SavedValues
{
public:
    explicit SavedValues (const ParameterIndex& indexToUse)
        : index (indexToUse), seen (std::size_t (index.size()), false)
    {
        plain.reserve (std::size_t (index.size()));
        for (int position = 0; position < index.size(); ++position)
        {
            auto* ranged = index.at (position);
            plain.push_back (ranged->getNormalisableRange().convertFrom0to1 (ranged->getDefaultValue()));
        }
    }

    // value: nullptr for an entry without one, which still counts as the first.
    void offer (const juce::String& id, const juce::var* value)
    {
        const int position = index.positionOf (id);
        if (position < 0 || seen[std::size_t (position)])
            return;
        seen[std::size_t (position)] = true;

        if (value == nullptr)
            return;
        if (const auto number = ParameterState::parseValue (*value))
        {
            const auto& range = index.at (position)->getNormalisableRange();
            plain[std::size_t (position)] = range.snapToLegalValue (
                juce::jlimit (range.start, range.end, static_cast<float> (juce::jlimit (
                    static_cast<double> (std::numeric_limits<float>::lowest()),
                    static_cast<double> (std::numeric_limits<float>::max()), *number))));
        }
    }

    float plainAt (int position) const { return plain[std::size_t (position)]; }

private:
    const ParameterIndex& index;
    std::vector<bool> seen;
    std::vector<float> plain;
};

SavedValues savedValues (const ParameterIndex& index, const juce::ValueTree& state)
{
    SavedValues saved (index);
    for (const auto& child : state)
        if (child.hasType (paramType))
            saved.offer (child.getProperty (idProperty).toString(), child.getPropertyPointer (valueProperty));
    return saved;
}

// Tags are matched exactly, as the tree matches its types ("param" is no
// "PARAM"); the element's own test ignores case.
bool isParamElement (const juce::XmlElement& element)
{
    return element.getTagName() == paramType.toString();
}

SavedValues savedValues (const ParameterIndex& index, const juce::XmlElement& state)
{
    SavedValues saved (index);
    for (const auto* child : state.getChildIterator())
    {
        if (! isParamElement (*child))
            continue;
        if (! child->hasAttribute (valueProperty.toString()))
        {
            saved.offer (child->getStringAttribute (idProperty.toString()), nullptr);
            continue;
        }
        const juce::var value (child->getStringAttribute (valueProperty.toString()));
        saved.offer (child->getStringAttribute (idProperty.toString()), &value);
    }
    return saved;
}

// Every parameter's plain value, in the store's order.
std::vector<float> plainValues (const ParameterIndex& index, const SavedValues& saved)
{
    std::vector<float> plain;
    plain.reserve (std::size_t (index.size()));
    for (int position = 0; position < index.size(); ++position)
        plain.push_back (saved.plainAt (position));
    return plain;
}
}

// The store is set from a saved state without replacing its tree. Replacing
// it makes the store search its whole tree once per parameter and hands
// every listener of the old tree a new one; here each parameter is set once,
// only when its value changes, and the store writes it into its tree as for
// any other change. The tree's own properties and its children other than
// "PARAM" become those of the saved state without its parameters.
void ParameterState::applyToTree (juce::AudioProcessorValueTreeState& store, const juce::ValueTree& rest)
{
    auto& tree = store.state;
    tree.copyPropertiesFrom (rest, nullptr);
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (! tree.getChild (i).hasType (paramType))
            tree.removeChild (i, nullptr);
    for (const auto& other : rest)
        tree.appendChild (other.createCopy(), nullptr);
}

void ParameterState::applyToParameters (juce::AudioProcessorValueTreeState& store, const ParameterIndex& index,
                                        const Restore& restore)
{
    const auto count = std::min (index.size(), int (restore.plain.size()));
    for (int position = 0; position < count; ++position)
    {
        auto* ranged = index.at (position);
        const float target = ranged->convertTo0to1 (restore.plain[std::size_t (position)]);
        if (ranged->getValue() != target)
            ranged->setValueNotifyingHost (target);
    }

    if (store.undoManager != nullptr)
        store.undoManager->clearUndoHistory();
}

juce::ValueTree ParameterState::sanitise (const ParameterIndex& index, const juce::ValueTree& state)
{
    juce::ValueTree result (state.isValid() ? state.getType() : juce::Identifier ("PARAMETERS"));
    if (state.isValid())
    {
        result.copyPropertiesFrom (state, nullptr);
        for (const auto& child : state)
            if (! child.hasType (paramType))
                result.appendChild (child.createCopy(), nullptr);
    }

    const auto saved = savedValues (index, state);
    for (int position = 0; position < index.size(); ++position)
    {
        juce::ValueTree param (paramType);
        param.setProperty (idProperty, index.at (position)->paramID, nullptr);
        param.setProperty (valueProperty, static_cast<double> (saved.plainAt (position)), nullptr);
        result.appendChild (param, nullptr);
    }
    return result;
}

void ParameterState::restore (juce::AudioProcessorValueTreeState& store, const juce::ValueTree& state)
{
    restore (store, ParameterIndex (store), state);
}

void ParameterState::restore (juce::AudioProcessorValueTreeState& store, const juce::XmlElement& state)
{
    restore (store, ParameterIndex (store), state);
}

void ParameterState::restore (juce::AudioProcessorValueTreeState& store, const ParameterIndex& index,
                              const juce::ValueTree& state)
{
    const auto pending = read (store, index, state);
    applyToTree (store, pending.rest);
    applyToParameters (store, index, pending);
}

void ParameterState::restore (juce::AudioProcessorValueTreeState& store, const ParameterIndex& index,
                              const juce::XmlElement& state)
{
    const auto pending = read (store, index, state);
    applyToTree (store, pending.rest);
    applyToParameters (store, index, pending);
}

ParameterState::Restore ParameterState::read (const juce::AudioProcessorValueTreeState& store,
                                              const ParameterIndex& index, const juce::ValueTree& state)
{
    juce::ValueTree rest (store.state.getType());
    if (state.isValid())
    {
        rest.copyPropertiesFrom (state, nullptr);
        for (const auto& child : state)
            if (! child.hasType (paramType))
                rest.appendChild (child.createCopy(), nullptr);
    }
    return { rest, plainValues (index, savedValues (index, state)) };
}

ParameterState::Restore ParameterState::read (const juce::AudioProcessorValueTreeState&,
                                              const ParameterIndex& index, const juce::XmlElement& state)
{
    // Everything but the parameters read as the framework reads it (the
    // "base64:" form included), without turning each parameter into a tree.
    // Children go into the tree, whose appending does not walk a list.
    juce::XmlElement bare (state.getTagName());
    for (int i = 0; i < state.getNumAttributes(); ++i)
        bare.setAttribute (state.getAttributeName (i), state.getAttributeValue (i));
    auto rest = juce::ValueTree::fromXml (bare);
    for (const auto* child : state.getChildIterator())
        if (! isParamElement (*child))
            if (auto other = juce::ValueTree::fromXml (*child); other.isValid())
                rest.appendChild (other, nullptr);
    return { rest, plainValues (index, savedValues (index, state)) };
}

std::unique_ptr<juce::XmlElement> ParameterState::toXml (const juce::AudioProcessorValueTreeState& store,
                                                         const ParameterIndex& index)
{
    return toXml (store.state, index);
}

std::unique_ptr<juce::XmlElement> ParameterState::toXml (const juce::ValueTree& tree, const ParameterIndex& index)
{
    if (! tree.isValid())
        return {};

    // Anything but a plain parameter entry goes the framework's way, numbers
    // as text; a parameter entry is written straight from its parameter.
    const auto asXml = [] (const juce::ValueTree& source) {
        auto copy = source.createCopy();
        NumberText::storeNumbersAsText (copy);
        return copy.createXml();
    };

    juce::ValueTree properties (tree.getType());
    properties.copyPropertiesFrom (tree, nullptr);
    auto root = asXml (properties);

    // Built from the last child to the first: appending walks the whole
    // list of children each time, putting one in front does not. The tag
    // and attributes are named by the identifiers themselves: a name given
    // as text is looked up in the string pool again for every entry.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);
        auto* ranged = child.hasType (paramType) && child.getNumProperties() == 2 && child.hasProperty (valueProperty)
                           ? index.find (child.getProperty (idProperty).toString())
                           : nullptr;
        if (ranged == nullptr)
        {
            root->prependChildElement (asXml (child).release());
            continue;
        }
        auto param = std::make_unique<juce::XmlElement> (paramType);
        param->setAttribute (idProperty, ranged->paramID);
        param->setAttribute (valueProperty, NumberText::format (static_cast<double> (ranged->convertFrom0to1 (ranged->getValue()))));
        root->prependChildElement (param.release());
    }
    return root;
}

std::vector<int> ParameterState::orderInTree (const juce::ValueTree& tree, const ParameterIndex& index)
{
    std::vector<int> order;
    std::vector<bool> listed (std::size_t (index.size()), false);
    order.reserve (std::size_t (index.size()));
    for (const auto& child : tree)
    {
        if (! child.hasType (paramType))
            continue;
        const int position = index.positionOf (child.getProperty (idProperty).toString());
        if (position >= 0 && ! listed[std::size_t (position)])
        {
            listed[std::size_t (position)] = true;
            order.push_back (position);
        }
    }
    for (int position = 0; position < index.size(); ++position)
        if (! listed[std::size_t (position)])
            order.push_back (position);
    return order;
}

std::unique_ptr<juce::XmlElement> ParameterState::toXml (const juce::XmlElement& rest, const ParameterIndex& index,
                                                         const std::vector<int>& order)
{
    auto root = std::make_unique<juce::XmlElement> (rest.getTagName());
    for (int i = 0; i < rest.getNumAttributes(); ++i)
        root->setAttribute (rest.getAttributeName (i), rest.getAttributeValue (i));
    // Put in front from the last to the first: appending walks the list.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
    {
        auto* ranged = index.at (*it);
        auto param = std::make_unique<juce::XmlElement> (paramType);
        param->setAttribute (idProperty, ranged->paramID);
        param->setAttribute (valueProperty, NumberText::format (static_cast<double> (ranged->convertFrom0to1 (ranged->getValue()))));
        root->prependChildElement (param.release());
    }
    for (int i = rest.getNumChildElements(); --i >= 0;)
        if (! isParamElement (*rest.getChildElement (i)))
            root->prependChildElement (new juce::XmlElement (*rest.getChildElement (i)));
    return root;
}
}

