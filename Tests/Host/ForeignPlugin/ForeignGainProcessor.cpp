/*
 * A stereo gain effect that keeps its parameters in a value tree. The constructor loads a starting
 * tree over the layout's defaults, processing reads the current gain once a block, and saving and
 * restoring pass the whole tree through XML text.
 */
#include "ForeignGainProcessor.h"

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout layout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout parameters;
    // The range is in decibels. The default of 0 dB holds only until the constructor's tree sets
    // -6.
    parameters.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain",
                                                                 juce::NormalisableRange<float> (-60.0f, 12.0f), 0.0f));
    parameters.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                                  juce::StringArray { "Clean", "Warm", "Hot" }, 0));
    return parameters;
}
}

ForeignGainProcessor::ForeignGainProcessor()
    : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                       .withOutput ("Output", juce::AudioChannelSet::stereo())),
      state (*this, nullptr, "ForeignGain", layout())
{
    // The value stays at this address while the state lives, so replacing the tree does not
    // invalidate the pointer.
    gain = state.getRawParameterValue ("gain");
    // A restored default, as plug-ins load their factory setting.
    juce::ValueTree initial ("ForeignGain");
    initial.setProperty ("version", "1.0", nullptr);
    // The state matches a PARAM child to its parameter by id; the value is in decibels, not
    // normalised to 0 to 1.
    initial.appendChild (juce::ValueTree ("PARAM").setProperty ("id", "gain", nullptr).setProperty ("value", -6.0f, nullptr), nullptr);
    state.replaceState (initial);
}

bool ForeignGainProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layouts.getMainOutputChannelSet() == layouts.getMainInputChannelSet();
}

void ForeignGainProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // -6 dB multiplies by about 0.5. The lowest setting, -60 dB, gives 0.001 and not silence.
    buffer.applyGain (juce::Decibels::decibelsToGain (gain->load()));
}

void ForeignGainProcessor::getStateInformation (juce::MemoryBlock& data)
{
    juce::MemoryOutputStream (data, false).writeString (state.copyState().toXmlString());
}

void ForeignGainProcessor::setStateInformation (const void* data, int size)
{
    // Text that does not parse as XML leaves the current state untouched.
    if (auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (data), size)))
        state.replaceState (juce::ValueTree::fromXml (*xml));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ForeignGainProcessor();
}
