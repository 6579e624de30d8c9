/*
 * Sets the panel's background colours once, at construction, and passes tab drawing on to a
 * MyLookAndFeel member, so other widgets keep the V4 drawing.
 */
#include "BMLookAndFeel.h"

BMLookAndFeel::BMLookAndFeel()
{
    setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff555555u));
}

BMLookAndFeel::~BMLookAndFeel() = default;

void BMLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    tabs.drawTabButton (button, g, isMouseOver, isMouseDown);
}
