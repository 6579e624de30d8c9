#pragma once

#include "ParameterIndex.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <vector>

namespace rkw
{
// Restores parameter values from a saved state. A host's saved state is
// outside input: it may come from another version, another plug-in or a
// damaged project file, so nothing in it is trusted.
//
// The state has the parameter store's own form: a tree whose "PARAM"
// children carry "id" (a parameter identifier) and "value" (the plain value).
// Children of any other type pass through untouched.
class ParameterState
{
public:
    // A copy of the state with exactly one "PARAM" child per parameter of the
    // store, in the processor's order: unknown identifiers are dropped, a
    // parameter that is missing or whose value is not a finite number gets
    // its default, and a value outside the range is clamped and snapped to
    // the range's step. Of several children with the same identifier the
    // first counts.
    static juce::ValueTree sanitise (const juce::AudioProcessorValueTreeState& store,
                                     const juce::ValueTree& state);
    // The same with the store's index, built once: one pass over the state.
    static juce::ValueTree sanitise (const ParameterIndex& index, const juce::ValueTree& state);

    // Sets every parameter of the store as sanitise would leave it, in the
    // store's own tree: its properties and its children other than "PARAM"
    // become those of the state. Each parameter that changes is set once and
    // tells the host, as an edit does.
    static void restore (juce::AudioProcessorValueTreeState& store, const juce::ValueTree& state);
    static void restore (juce::AudioProcessorValueTreeState& store, const juce::XmlElement& state);
    // The same with the store's index, built once.
    static void restore (juce::AudioProcessorValueTreeState& store, const ParameterIndex& index,
                         const juce::ValueTree& state);
    static void restore (juce::AudioProcessorValueTreeState& store, const ParameterIndex& index,
                         const juce::XmlElement& state);

    // The same restore in three steps, for a caller that must keep the
    // store's tree away from the thread that flushes the store: `read` takes
    // nothing from the store but its tree's type, `applyToTree` changes the
    // tree alone (its properties and children other than "PARAM"), and
    // `applyToParameters` sets each parameter that changes, which any thread
    // may do as the host's automation does.
    struct Restore
    {
        juce::ValueTree rest;       // the saved state without its parameters
        std::vector<float> plain;   // every parameter's plain value, in the store's order
    };
    static Restore read (const juce::AudioProcessorValueTreeState& store, const ParameterIndex& index,
                         const juce::ValueTree& state);
    static Restore read (const juce::AudioProcessorValueTreeState& store, const ParameterIndex& index,
                         const juce::XmlElement& state);
    static void applyToTree (juce::AudioProcessorValueTreeState& store, const juce::ValueTree& rest);
    static void applyToParameters (juce::AudioProcessorValueTreeState& store, const ParameterIndex& index,
                                   const Restore& restore);

    // The store's tree as saved XML, every parameter's value taken from the
    // parameter itself (so a change made without telling the host is kept)
    // and every number written as text the same in every locale. Built
    // straight from the tree, without the copy the store would flush first.
    static std::unique_ptr<juce::XmlElement> toXml (const juce::AudioProcessorValueTreeState& store,
                                                    const ParameterIndex& index);
    // The same for a tree of the store's form that is not the store's own.
    static std::unique_ptr<juce::XmlElement> toXml (const juce::ValueTree& tree, const ParameterIndex& index);
    // The same from the tree's XML without its parameters: its children
    // first, then one entry per parameter in `order` (positions in the
    // store's order), each with the parameter's own value. Needs nothing of
    // the store's tree, so any thread may call it.
    static std::unique_ptr<juce::XmlElement> toXml (const juce::XmlElement& treeWithoutParameters,
                                                    const ParameterIndex& index, const std::vector<int>& order);
    // The positions of the parameters in the order of the tree's entries,
    // then those without one: the order the framework writes them in.
    static std::vector<int> orderInTree (const juce::ValueTree& tree, const ParameterIndex& index);

    // The value of a "value" property: a finite number, or nothing. Text must
    // be a number and nothing else (surrounding blanks allowed), read the same
    // way in every locale.
    static std::optional<double> parseValue (const juce::var& value);
};
}
