#pragma once

#include "AudioParameter.h"
#include "PassThroughProcessor.h"

namespace rkw
{
// A processor that holds nothing but the parameter store and the registry,
// built in the same order as the plug-in's processor: store without a layout,
// registry, then the store's state. For tools and tests that need the host's
// view of the parameters without a session. Audio passes through unchanged.
class BareProcessor : public PassThroughProcessor
{
public:
    BareProcessor();

    juce::AudioProcessorValueTreeState store;
    AudioParameter registry;

    // The store's state as XML, and back through the sanitising restore.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BareProcessor)
};
}
