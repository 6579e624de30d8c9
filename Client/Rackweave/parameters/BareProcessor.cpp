/*
 * Wraps the parameter store and its registry in a processor that can save and restore their state.
 */
#include "BareProcessor.h"

#include "NumberText.h"
#include "ParameterState.h"

namespace rkw
{
BareProcessor::BareProcessor()
    : PassThroughProcessor ("Rackweave parameters", stereoInOut()),
      store (*this, nullptr),
      registry (store)
{
    // Must follow the registry's construction, which throws once the store has a valid state.
    store.state = juce::ValueTree ("Rackweave");
}

void BareProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = store.copyState();
    // Works on the copy, so the live tree keeps its numbers.
    NumberText::storeNumbersAsText (state);
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void BareProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // An unreadable state changes nothing.
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        ParameterState::restore (store, *xml);
}
}
