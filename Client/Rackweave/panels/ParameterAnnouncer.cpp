/*
 * Sends the normalised 0..1 value back unchanged, with no range conversion in between.
 */
#include "ParameterAnnouncer.h"

void ParameterAnnouncer::reannounce (juce::AudioProcessorValueTreeState& store, const juce::String& parameterID)
{
    if (auto* parameter = store.getParameter (parameterID))
        parameter->setValueNotifyingHost (parameter->getValue());
}
