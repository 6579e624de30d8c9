/*
 * Binds a numeric field to a parameter, gives it a text box above its buttons and announces the
 * value once set up.
 */
#include "SliderTextBox.h"

#include "ParameterAnnouncer.h"

SliderTextBox::SliderTextBox (juce::AudioProcessorValueTreeState& store, const juce::String& parameterID)
{
    auto* parameter = store.getParameter (parameterID);
    if (parameter != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (store, parameterID, *this);
    else
        juce::Logger::writeToLog (" text box control, unknown parameter: " + parameterID);

    setTextBoxStyle (juce::Slider::TextBoxAbove, false, 80, 15);
    setSliderStyle (juce::Slider::IncDecButtons);
    if (parameter != nullptr)
    {
        // These limits are in the parameter's own units, not 0..1, and the interval is what one
        // button press adds or subtracts.
        const auto& range = parameter->getNormalisableRange();
        setRange (range.start, range.end, range.interval);
    }
    ParameterAnnouncer::reannounce (store, parameterID);
}

SliderTextBox::~SliderTextBox()
{
    // Stops listening to the parameter before the slider it updates is torn down.
    attachment.reset();
}
