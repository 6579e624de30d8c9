/*
 * Hands the bus layout to the JUCE base class, keeps the name, and declares one stereo input and
 * output, both enabled by default.
 */
#include "PassThroughProcessor.h"

namespace rkw
{
PassThroughProcessor::PassThroughProcessor (const juce::String& processorName, const BusesProperties& buses)
    : juce::AudioProcessor (buses),
      name (processorName)
{
}

juce::AudioProcessor::BusesProperties PassThroughProcessor::stereoInOut()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}
}
