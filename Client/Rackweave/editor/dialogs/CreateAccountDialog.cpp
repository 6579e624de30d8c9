/*
 * Takes an e-mail address and asks the session to create an account for it. Results and errors go
 * into the session's account text, not straight into the label here. A shared flag marks a running
 * request and outlives the dialog if need be. "OK" resets the form for its next showing and ends
 * the modal window.
 */
#include "CreateAccountDialog.h"

#include "Session.h"

namespace
{
void styleEntry (juce::Label& l)
{
    l.setColour (juce::Label::textColourId, juce::Colours::black);
    l.setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    l.setColour (juce::Label::backgroundColourId, juce::Colours::white);
    l.setColour (juce::Label::outlineColourId, juce::Colours::white);
    // The text editor that a label opens takes over the colours set on the label.
    l.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff555555));
    l.setFont (juce::Font (14.0f));
    l.setJustificationType (juce::Justification::centredLeft);
    // One click starts editing, and losing the focus keeps what was typed.
    l.setEditable (true, false, false);
}
}

CreateAccountDialog::CreateAccountDialog (rkw::Session& s) : session (s)
{
    infoLabel.setText ("Enter your email address below to create your account.  You will receive an email that "
                       "allows you to set your password.",
                       juce::dontSendNotification);
    infoLabel.setJustificationType (juce::Justification::centredTop);
    addAndMakeVisible (infoLabel);

    styleEntry (emailLabel);
    addAndMakeVisible (emailLabel);
    emailCaption.setText ("Email: ", juce::dontSendNotification);
    emailCaption.setFont (juce::Font (14.0f));
    emailCaption.setJustificationType (juce::Justification::centredRight);
    // The caption follows the entry's left side, so resized() does not place it.
    emailCaption.attachToComponent (&emailLabel, true);

    messageLabel.setFont (juce::Font (14.0f));
    messageLabel.setJustificationType (juce::Justification::centredTop);
    messageLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (messageLabel);

    for (auto* b : { &createButton, &okButton })
    {
        b->addListener (this);
        addAndMakeVisible (*b);
    }
}

CreateAccountDialog::~CreateAccountDialog()
{
    createButton.removeListener (this);
    okButton.removeListener (this);
}

void CreateAccountDialog::resized()
{
    const int w = getWidth();
    infoLabel.setSize (280, 60);
    infoLabel.setCentrePosition (w / 2, 40);
    emailLabel.setSize (240, 20);
    // Each size is set before its centre, which is computed from it. At a width of 400 the entry
    // spans x 48 to 288, leaving room for "Create" at 296 to 396.
    emailLabel.setCentrePosition (w / 2 - 32, infoLabel.getBottom() + 30);
    createButton.setBounds (emailLabel.getRight() + 8, emailLabel.getY() - 2, 100, 25);
    messageLabel.setSize (w, 20);
    messageLabel.setCentrePosition (w / 2, emailLabel.getBottom() + 25);
    okButton.setSize (100, 25);
    okButton.setCentrePosition (w / 2, messageLabel.getBottom() + 30);
}

void CreateAccountDialog::buttonClicked (juce::Button* b)
{
    if (b == &createButton)
        create();
    else if (b == &okButton)
    {
        // The dialog is reused, so message and entry are emptied here; a running request is not
        // stopped.
        session.setAccountStatusText ({});
        emailLabel.setText ({}, juce::dontSendNotification);
        if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
            window->exitModalState (0);
    }
}

void CreateAccountDialog::create()
{
    // One request at a time: a second "Create" while the first runs would
    // only race it to the same message.
    if (jobRunning->load())
        return;
    // Reads the open editor's text too, so an address not yet confirmed with Return counts.
    const auto text = emailLabel.getText (true);
    if (! text.containsChar ('@'))
    {
        session.setAccountStatusText ("Error - invalid email");
        return;
    }
    // Set before the call, so that a request that ends at once cannot have its reset overwritten.
    // The callback holds its own share of the flag and never touches the dialog.
    jobRunning->store (true);
    session.createAccount (text.toLowerCase().trim(), [flag = jobRunning] { flag->store (false); });
}
