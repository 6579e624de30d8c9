#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The small form behind "Add / Remove..." of the chain-presets menu: add a
// preset or a category under a typed name, or remove one named entry of the
// managed element. It only collects the answer; its owner changes the
// document once the window has closed. It keeps no pointer to the element.
class ManageMenuDialog : public juce::Component,
                         public juce::Button::Listener,
                         public juce::ComboBox::Listener
{
public:
    explicit ManageMenuDialog (const juce::XmlElement& element);

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    bool isAdd() const { return modeBox.getSelectedId() == 1; }
    bool isCategory() const { return kindBox.getSelectedId() == 2; }

    bool confirmed = false;
    juce::ComboBox modeBox;
    juce::ComboBox kindBox;
    juce::ComboBox entryBox;
    juce::Label nameLabel;
    juce::TextButton cancelButton { "Cancel" };
    juce::TextButton okButton { "OK" };
};
