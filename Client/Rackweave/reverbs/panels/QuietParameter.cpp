#include "QuietParameter.h"

int QuietParameter::get (juce::AudioProcessorValueTreeState& store, const juce::String& name)
{
    auto* p = store.getParameter (idFor (name));
    if (p == nullptr)
        return 0;
    const auto& range = p->getNormalisableRange();
    return (int) range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p->getValue())));
}

void QuietParameter::set (juce::AudioProcessorValueTreeState& store, const juce::String& name, int value)
{
    const auto id = idFor (name);
    auto* p = store.getParameter (id);
    if (p == nullptr)
        return;
    const auto& range = p->getNormalisableRange();
    const auto plain = range.snapToLegalValue ((float) value);
    p->setValue (range.convertTo0to1 (plain));

    // The store's own copy of the value goes first, so that the tree write
    // below finds nothing changed and calls nobody.
    if (auto* raw = store.getRawParameterValue (id))
        raw->store (plain);
    auto child = store.state.getChildWithProperty ("id", id);
    if (child.isValid())
        child.setProperty ("value", plain, nullptr);
}
