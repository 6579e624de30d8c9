/*
 * Ties the hidden slider to its parameter if the store has that id; the id is reannounced in
 * either case.
 */
#include "BricParam.h"

#include "ParameterAnnouncer.h"

BricParam::BricParam (juce::AudioProcessorValueTreeState& store, const juce::String& parameterID)
{
    if (store.getParameter (parameterID) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (store, parameterID, *this);
    ParameterAnnouncer::reannounce (store, parameterID);
}

BricParam::~BricParam()
{
    attachment.reset();
}
