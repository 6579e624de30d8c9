/*
 * Ties a combo box to its parameter through a JUCE attachment, or leaves it unbound when the store
 * lacks the ID.
 */
#include "ComboBoxCustom.h"

ComboBoxCustom::ComboBoxCustom (juce::AudioProcessorValueTreeState& store, const juce::String& parameterID)
    : juce::ComboBox (juce::String()), paramID (parameterID)
{
    if (store.getParameter (parameterID) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (store, parameterID, *this);
}

ComboBoxCustom::~ComboBoxCustom()
{
    attachment.reset();
}
