/*
 * Shows the server's latest text over the editor without being modal. follow() is fed repeatedly
 * and reacts only to a change, while "Close" merely hides the box; the remembered text is what
 * keeps it closed.
 */
#include "ServerMessageBox.h"

namespace
{
const juce::Colour amber (0xfffdc714);
}

ServerMessageBox::ServerMessageBox()
{
    titleLabel.setText ("Message from the rack server", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (16.0f));
    titleLabel.setColour (juce::Label::textColourId, amber);
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);

    closeButton.setWantsKeyboardFocus (false);
    closeButton.onClick = [this] { setVisible (false); };
    addAndMakeVisible (closeButton);

    setSize (boxWidth, boxHeight);
    setVisible (false);
}

void ServerMessageBox::follow (const juce::String& text)
{
    if (text == followedText)
        return;
    followedText = text;
    message = text;
    repaint();
    setVisible (text.isNotEmpty());
    // Raised without taking the keyboard focus from what the user is doing.
    if (text.isNotEmpty())
        toFront (false);
}

void ServerMessageBox::drop()
{
    // Forgetting the text lets the same one show again after a reconnect.
    followedText = {};
    message = {};
    setVisible (false);
}

void ServerMessageBox::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff555555));
    g.setColour (amber.withAlpha ((juce::uint8) 0x99));
    g.drawRect (getLocalBounds().toFloat(), 1.0f);

    const juce::Font font (14.0f);
    g.setFont (font);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xd9));
    // Text too long for the area is cut off, not drawn over the button.
    g.reduceClipRegion (messageArea);
    // The y position is the first baseline, so the ascent is added to keep that line inside the
    // area.
    g.drawMultiLineText (message, messageArea.getX(), messageArea.getY() + juce::roundToInt (font.getAscent()),
                         messageArea.getWidth());
}

void ServerMessageBox::resized()
{
    auto inner = getLocalBounds().reduced (18);
    titleLabel.setBounds (inner.removeFromTop (28));
    inner.removeFromTop (4);
    auto buttons = inner.removeFromBottom (30);
    inner.removeFromBottom (10);
    closeButton.setBounds (buttons.removeFromRight (90));
    // At 400 x 200 this leaves 364 x 92 at (18, 50).
    messageArea = inner;
}
