/*
 * Shows the watch list along the bottom 200 pixels; meter and save calls change nothing.
 */
#include "EquipTab.h"

EquipTab::EquipTab (rkw::Session& s) : session (s)
{
    addAndMakeVisible (watchList);
}

void EquipTab::updateMeters (int)
{
}

void EquipTab::saveRackState()
{
    juce::ignoreUnused (session);
}

void EquipTab::resized()
{
    watchList.setBounds (getLocalBounds().removeFromBottom (200));
}
