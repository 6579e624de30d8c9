/*
 * A fixed-size popup menu row that handles its own clicks: a press arms it while enabled, and a
 * release inside it triggers the item.
 */
#include "MenuItem.h"

// False turns off automatic triggering, so a click counts only through triggerMenuItem in mouseUp.
MenuItem::MenuItem (const juce::String& name) : juce::PopupMenu::CustomComponent (false)
{
    for (auto* label : { &statusLabel, &nameLabel })
    {
        label->setFont (juce::Font (14.0f));
        // Otherwise the labels would take the clicks meant for this row.
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }
    statusLabel.setJustificationType (juce::Justification::centredRight);
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    nameLabel.setText (name, juce::dontSendNotification);
}

void MenuItem::mouseDown (const juce::MouseEvent&)
{
    pressed = isEnabled();
}

void MenuItem::mouseUp (const juce::MouseEvent& e)
{
    const bool chosen = pressed && isEnabled() && getLocalBounds().contains (e.getEventRelativeTo (this).getPosition());
    pressed = false;
    if (chosen)
        triggerMenuItem();
}

void MenuItem::paint (juce::Graphics& g)
{
    if (isMouseOver (true))
        g.fillAll (juce::Colour (0xFF000000));
}

void MenuItem::resized()
{
    // Ends at x = 136, inside the ideal width of 140.
    nameLabel.setBounds (16, 0, 120, 20);
}

void MenuItem::getIdealSize (int& width, int& height)
{
    width = 140;
    height = 20;
}
