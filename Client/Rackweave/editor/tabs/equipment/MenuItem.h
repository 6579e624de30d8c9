#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A popup-menu row with a name and a status column (empty here). It chooses
// itself when a press on it is released over it, and only while it is
// enabled. Not on the press itself: the menu's windows would go while the
// button is still down, the release would reach a window that no longer
// exists, and the next click in the editor would be taken for the end of
// that press and lost.
class MenuItem : public juce::PopupMenu::CustomComponent
{
public:
    explicit MenuItem (const juce::String& name);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void getIdealSize (int& width, int& height) override;

    juce::Label statusLabel;
    juce::Label nameLabel;

private:
    bool pressed = false;
};
