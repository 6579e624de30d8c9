/*
 * Draws a toggle from the two halves of one picture. One constructor binds it to a parameter and
 * loads a named picture; the other leaves it unbound with a built-in one. Both cut the image into
 * the halves that paintButton chooses between by toggle state.
 */
#include "SwitchCustom.h"

#include "DisabledLook.h"
#include "PanelImages.h"
#include "ParameterAnnouncer.h"

SwitchCustom::SwitchCustom (juce::AudioProcessorValueTreeState& store, const juce::String& parameterID,
                            const juce::String& picturePath)
{
    if (store.getParameter (parameterID) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (store, parameterID, *this);
    else
        juce::Logger::writeToLog (" switch control, unknown parameter: " + parameterID);
    paramID = parameterID;
    image = PanelImages::load (picturePath);
    cut();
    ParameterAnnouncer::reannounce (store, paramID);
}

// No attachment, parameter ID or announcement here: the owner has to read and set the toggle state
// itself.
SwitchCustom::SwitchCustom()
{
    image = PanelImages::builtin ("switch_builtin.png");
    cut();
}

SwitchCustom::~SwitchCustom()
{
    attachment.reset();
}

// Reads image, so it must run after image is set and again if image changes.
void SwitchCustom::cut()
{
    auto halves = PanelImages::cutTwoState (image);
    offImage = halves.off;
    onImage = halves.on;
}

void SwitchCustom::paintButton (juce::Graphics& g, bool, bool)
{
    DisabledLook::apply (*this);
    const auto& picture = getToggleState() ? onImage : offImage;
    // Stretches the half to the button's bounds, unlike the film strip controls, which draw their
    // frames unscaled.
    if (picture.isValid())
        g.drawImage (picture, getLocalBounds().toFloat());
}

void SwitchCustom::enablementChanged()
{
    juce::ToggleButton::enablementChanged();
    DisabledLook::apply (*this);
}

void SwitchCustom::parentHierarchyChanged()
{
    juce::ToggleButton::parentHierarchyChanged();
    DisabledLook::apply (*this);
}
