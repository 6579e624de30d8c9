#pragma once

#include "BareProcessor.h"
#include "PassThroughProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace rkw::test
{
// A processor with a parameter store and nothing in it, for feeding the
// registry tables of its own.
class EmptyStoreProcessor : public PassThroughProcessor
{
public:
    EmptyStoreProcessor()
        : PassThroughProcessor ("empty", BusesProperties()
                                             .withInput ("Input", juce::AudioChannelSet::stereo(), false)
                                             .withOutput ("Output", juce::AudioChannelSet::stereo(), false)),
          store (*this, nullptr)
    {
    }

    juce::AudioProcessorValueTreeState store;
};

// The parameter of the given name, or nullptr; looked up the way the reverb
// panels do, through the identifier rule and the store.
juce::RangedAudioParameter* parameterNamed (BareProcessor& processor, const juce::String& name);

// Every parameter of the processor, in its order.
std::vector<juce::RangedAudioParameter*> allParameters (juce::AudioProcessor& processor);

float plainValue (const juce::RangedAudioParameter& p);
float plainDefault (const juce::RangedAudioParameter& p);
bool isInt (const juce::RangedAudioParameter& p);
}
