/*
 * Collects an add or remove choice for a preset menu. The mode box decides which other fields are
 * visible, and either button closes the surrounding dialog window, leaving the answer in the
 * public members for the owner to read.
 */
#include "ManageMenuDialog.h"

ManageMenuDialog::ManageMenuDialog (const juce::XmlElement& element)
{
    modeBox.addItem ("Add", 1);
    modeBox.addItem ("Remove", 2);
    // The notification arrives after the constructor, when the listener below is registered; it
    // makes comboBoxChanged() reveal the fields for "Add", which start hidden.
    modeBox.setSelectedId (1, juce::sendNotificationAsync);
    modeBox.addListener (this);
    addAndMakeVisible (modeBox);

    kindBox.addItem ("Preset", 1);
    kindBox.addItem ("Category", 2);
    kindBox.setSelectedId (1, juce::sendNotificationAsync);
    addChildComponent (kindBox);

    int k = 1;
    for (auto* child : element.getChildIterator())
    {
        const auto name = child->getStringAttribute ("name");
        if (name.isNotEmpty())
            entryBox.addItem (name, k);
        // Counts nameless children too, so an id is the child's position from 1: "A", a nameless
        // one and "B" give the ids 1 and 3.
        ++k;
    }
    entryBox.setSelectedId (1, juce::sendNotificationAsync);
    addChildComponent (entryBox);

    nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xFF000000));
    nameLabel.setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xFF000000));
    nameLabel.setColour (juce::Label::backgroundColourId, juce::Colour (0xFFFFFFFF));
    nameLabel.setColour (juce::Label::outlineColourId, juce::Colour (0xFFFFFFFF));
    nameLabel.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xFF555555));
    nameLabel.setJustificationType (juce::Justification::left);
    nameLabel.setEditable (true, false, false);
    nameLabel.setFont (juce::Font (12.0f, juce::Font::plain));
    addChildComponent (nameLabel);

    for (auto* b : { &cancelButton, &okButton })
    {
        b->addListener (this);
        addAndMakeVisible (*b);
    }
}

void ManageMenuDialog::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &modeBox)
        return;
    const bool add = isAdd();
    // The kind and entry boxes share one place in the layout, so just one of them may be visible.
    kindBox.setVisible (add);
    nameLabel.setVisible (add);
    entryBox.setVisible (! add);
    repaint();
}

void ManageMenuDialog::buttonClicked (juce::Button* button)
{
    auto* window = findParentComponentOfClass<juce::DialogWindow>();
    if (window == nullptr)
        return;
    // Both buttons end the modal state with 0, so this flag alone tells them apart, and it must be
    // set before the window closes.
    confirmed = button == &okButton;
    window->exitModalState (0);
}

void ManageMenuDialog::resized()
{
    const int half = getWidth() / 2;
    auto place = [] (juce::Component& c, int w, int h, int x, int y) {
        c.setBounds (juce::Rectangle<int> (w, h).withCentre ({ x, y }));
    };
    place (modeBox, 160, 25, half, 30);
    place (kindBox, 160, 25, half, 60);
    place (entryBox, 160, 25, half, 60);
    place (nameLabel, 160, 25, half, 95);
    place (cancelButton, 60, 25, half - 50, 135);
    place (okButton, 60, 25, half + 50, 135);
}
