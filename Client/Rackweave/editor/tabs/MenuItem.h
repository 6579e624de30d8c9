#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A popup-menu row with a name and a status column (empty here). It chooses
// itself on a press, and only while it is enabled.
class MenuItem : public juce::PopupMenu::CustomComponent
{
public:
    explicit MenuItem (const juce::String& name);

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void getIdealSize (int& width, int& height) override;

    juce::Label statusLabel;
    juce::Label nameLabel;
};
