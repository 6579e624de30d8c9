/*
 * Lays out the dialog's content and keeps its height at the selector's height plus the mute row.
 * Size changes run both ways: resized() places the children, while a selector that changes its own
 * height makes childBoundsChanged() resize the whole.
 */
#include "HolderSettingsComponent.h"

RackweavePluginHolder::SettingsComponent::SettingsComponent (RackweavePluginHolder& h, juce::AudioDeviceManager& manager,
                                                             int maxOutputChannels)
    : owner (h), deviceSelector (manager, maxOutputChannels, h.processorHasPotentialFeedbackLoop)
{
    setOpaque (true);
    // The program starts muted so that a microphone cannot howl through the
    // speakers; here the user lets the input through.
    shouldMuteButton.setClickingTogglesState (true);
    // Button and holder share one value, so a click reaches the holder's valueChanged(), which
    // passes the flag to the audio thread.
    shouldMuteButton.getToggleStateValue().referTo (owner.shouldMuteInput);
    addAndMakeVisible (deviceSelector);
    if (owner.processorHasPotentialFeedbackLoop)
    {
        addAndMakeVisible (shouldMuteButton);
        shouldMuteLabel.setJustificationType (juce::Justification::centredRight);
        shouldMuteLabel.attachToComponent (&shouldMuteButton, true);
    }
}

void RackweavePluginHolder::SettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void RackweavePluginHolder::SettingsComponent::resized()
{
    // Placing the selector below calls childBoundsChanged() at once; the flag stops that from
    // starting another resize.
    const juce::ScopedValueSetter<bool> resizing (isResizing, true);
    auto r = getLocalBounds();
    if (owner.processorHasPotentialFeedbackLoop)
    {
        // The selector's rows start at x = 0.35 of the width: the toggle lines up with them.
        const int itemHeight = deviceSelector.getItemHeight();
        // With an item height of 24 the row takes 36 pixels and the toggle sits at y = 12.
        const int separator = itemHeight / 2;
        auto row = r.removeFromTop (itemHeight + separator);
        shouldMuteButton.setBounds (row.proportionOfWidth (0.35f), separator, row.proportionOfWidth (0.6f), itemHeight);
    }
    deviceSelector.setBounds (r.withHeight (juce::jmax (0, r.getHeight())));
}

void RackweavePluginHolder::SettingsComponent::childBoundsChanged (juce::Component* child)
{
    if (! isResizing && child == &deviceSelector)
        setToRecommendedSize();
}

void RackweavePluginHolder::SettingsComponent::setToRecommendedSize()
{
    const int itemHeight = deviceSelector.getItemHeight();
    // Must equal what resized() takes off the top, or the selector would not get back the height
    // it asked for.
    const int extra = owner.processorHasPotentialFeedbackLoop ? itemHeight + itemHeight / 2 : 0;
    setSize (getWidth(), deviceSelector.getHeight() + extra);
}
