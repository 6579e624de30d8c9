#pragma once

#include "PanelSetup.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The list of output channel pairs with a tick box each. Ticking a pair moves
// or adds output channels within the panel's minimum and maximum; the last
// active pair cannot be switched off.
class ChannelSelectorListBox : public juce::ListBox,
                               private juce::ListBoxModel
{
public:
    ChannelSelectorListBox (const PanelSetup& setup, const juce::String& noItemsText);
    ~ChannelSelectorListBox() override;

    void refresh();

    void paint (juce::Graphics& g) override;
    int getBestHeight (int maxHeight);

    const juce::StringArray& getRowNames() const { return items; }
    bool isRowActive (int row) const;
    void flipEnablement (int row);

    // "Speaker 1" and "Speaker 2" give "Speaker 1 + 2".
    static juce::String getNameForChannelPair (const juce::String& name1, const juce::String& name2);

private:
    int getNumRows() override { return items.size(); }
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;

    int getTickX() const { return getRowHeight(); }

    const PanelSetup setup;
    const juce::String noItemsMessage;
    juce::StringArray items;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelSelectorListBox)
};
