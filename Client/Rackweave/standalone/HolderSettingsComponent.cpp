#include "HolderSettingsComponent.h"

RackweavePluginHolder::SettingsComponent::SettingsComponent (RackweavePluginHolder& h, juce::AudioDeviceManager& manager,
                                                             int maxOutputChannels)
    : owner (h), deviceSelector (manager, maxOutputChannels)
{
    setOpaque (true);
    addAndMakeVisible (deviceSelector);
}

void RackweavePluginHolder::SettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void RackweavePluginHolder::SettingsComponent::resized()
{
    const juce::ScopedValueSetter<bool> resizing (isResizing, true);
    deviceSelector.setBounds (0, 10, getWidth(), getHeight());
}

void RackweavePluginHolder::SettingsComponent::childBoundsChanged (juce::Component* child)
{
    if (! isResizing && child == &deviceSelector)
        setToRecommendedSize();
}

void RackweavePluginHolder::SettingsComponent::setToRecommendedSize()
{
    const int itemHeight = deviceSelector.getItemHeight();
    const int extra = owner.processorHasPotentialFeedbackLoop ? itemHeight + itemHeight / 2 : 0;
    setSize (getWidth(), deviceSelector.getHeight() + extra);
}
