#include "StepButton.h"

#include "PanelImages.h"

#include <cmath>

StepButton::StepButton (const juce::String& name) : juce::ImageButton (name)
{
}

void StepButton::drive (juce::Slider& k, int n)
{
    knob = &k;
    positions = n;
}

void StepButton::setPicture (const juce::String& picturePath)
{
    const auto halves = PanelImages::cutTwoState (PanelImages::load (picturePath));
    const auto none = juce::Colours::transparentBlack;
    // No image of its own for the mouse-over state: the normal one serves.
    setImages (true, false, true, halves.off, 1.0f, none, juce::Image(), 1.0f, none, halves.on, 1.0f, none, 0.0f);
    if (! halves.off.isValid())
        setSize (0, 0);
}

double StepButton::nextValue (double value, int n)
{
    // A value the parameter allows beyond the last picture still wraps, so the
    // button never gets stuck at the top of a wider range.
    if (! std::isfinite (value) || value >= (double) (n - 1))
        return 0.0;
    return std::floor (value) + 1.0;
}

void StepButton::step()
{
    if (knob != nullptr)
        knob->setValue (nextValue (knob->getValue(), positions), juce::sendNotification);
}
