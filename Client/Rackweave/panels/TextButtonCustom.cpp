/*
 * Ties a toggle button to a store parameter; an unknown ID leaves it unbound and writes a log
 * line.
 */
#include "TextButtonCustom.h"

TextButtonCustom::TextButtonCustom (juce::AudioProcessorValueTreeState& store, const juce::String& parameterID)
    : juce::TextButton (juce::String()), paramID (parameterID)
{
    if (store.getParameter (parameterID) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (store, parameterID, *this);
    else
        juce::Logger::writeToLog (" text button, unknown parameter: " + parameterID);
    setClickingTogglesState (true);
}

TextButtonCustom::~TextButtonCustom()
{
    // The attachment refers to this button, so it goes before the base class is destroyed.
    attachment.reset();
}
