/*
 * Looks up parameters and converts their values for the tests, with plain values derived from the
 * normalised ones on each call.
 */
#include "TestProcessors.h"

namespace rkw::test
{
juce::RangedAudioParameter* parameterNamed (BareProcessor& processor, const juce::String& name)
{
    return processor.store.getParameter (AudioParameter::identifierFor (name));
}

std::vector<juce::RangedAudioParameter*> allParameters (juce::AudioProcessor& processor)
{
    std::vector<juce::RangedAudioParameter*> result;

    // The cast yields a null entry for a parameter that isn't ranged, so positions still match the
    // processor's list.
    for (auto* p : processor.getParameters())
        result.push_back (dynamic_cast<juce::RangedAudioParameter*> (p));

    return result;
}

float plainValue (const juce::RangedAudioParameter& p)
{
    return p.convertFrom0to1 (p.getValue());
}

float plainDefault (const juce::RangedAudioParameter& p)
{
    return p.convertFrom0to1 (p.getDefaultValue());
}

bool isInt (const juce::RangedAudioParameter& p)
{
    return dynamic_cast<const juce::AudioParameterInt*> (&p) != nullptr;
}
}
