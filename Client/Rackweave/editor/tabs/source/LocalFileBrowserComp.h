#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The SOURCE tab's small panel for picking one local audio file to upload:
// one folder at a time, folders first and then ".wav" and ".aif" files,
// double-click to walk in, "<" to go up, the home folder shown as "~".
class LocalFileBrowserComp : public juce::Component,
                             public juce::ListBoxModel
{
public:
    LocalFileBrowserComp();

    // Lists folder, or the home folder when folder is not a directory, and shows the panel.
    void show (const juce::File& folder);
    void listFolder (const juce::String& path);
    void goUp();

    // The current folder as shown: "~" for the home folder when the path is
    // that folder or lies inside it.
    static juce::String shownPath (const juce::String& path, const juce::String& homePath);
    static bool isListedFile (const juce::File& file);

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    // A double-click on a row without a mouse.
    void openRow (int row);

    void paint (juce::Graphics&) override;
    void resized() override;

    std::function<void (const juce::String&)> onFileSelected;
    juce::String currentFolder;
    std::vector<juce::String> entries;
    juce::ListBox list;
    juce::Label pathLabel;
    juce::TextButton upButton { "<" };
    juce::TextButton closeButton { "X" };

private:
    int numFolders = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LocalFileBrowserComp)
};
