#pragma once

#include "FileTreeCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

// One folder or file of the server's file tree as the SOURCE tab shows it.
// It draws its row from its node's properties, builds its children in
// display order when it opens (whether it opens by default is its view's
// rule: FileTreeComp), offers the context menus and asks before a folder is
// deleted or a file overwritten by a move. Every effect leaves through the
// FileTreeCallbacks of its view.
//
// The node belongs to the file store's tree, which the "Session" thread
// changes; every read here holds the view's tree lock.
class FileTreeItem : public juce::TreeViewItem
{
public:
    using String = juce::String;

    // What a right click offers: the menu and what its choices do.
    struct ContextMenu
    {
        juce::PopupMenu menu;
        std::function<void (int)> handle;
        bool isEmpty() const { return menu.getNumItems() == 0; }
    };

    FileTreeItem (juce::ValueTree node, FileTreeCallbacks* callbacks);

    const juce::ValueTree& getNode() const { return node; }
    bool isFolder() const;
    bool isBusy() const;
    bool isSpecialFolder() const;
    bool isInUse() const;
    String getPath() const;

    void buildSubItems();
    static bool compareChildren (const juce::ValueTree& a, const juce::ValueTree& b);
    static int displayRank (const juce::ValueTree& node);
    void handleMenuResult (int result);
    void createNewFolder();
    void createNewFileSet();
    // The menu a right click on this item shows, made now; empty for none.
    ContextMenu createContextMenu();

    // Names for new folders and file sets, first free in a folder.
    static String newFolderName (const juce::ValueTree& folder);
    static String newFileSetName (const juce::ValueTree& fileSets);
    static bool isSpecialName (const String& name);

    bool mightContainSubItems() override;
    String getUniqueName() const override;
    void itemOpennessChanged (bool isNowOpen) override;
    void paintItem (juce::Graphics&, int width, int height) override;
    void paintOpenCloseButton (juce::Graphics&, const juce::Rectangle<float>& area, juce::Colour backgroundColour,
                               bool isMouseOver) override;
    void itemClicked (const juce::MouseEvent&) override;
    void itemDoubleClicked (const juce::MouseEvent&) override;
    juce::var getDragSourceDescription() override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override;
    void itemDropped (const juce::DragAndDropTarget::SourceDetails&, int insertIndex) override;

    // The double-click and drop actions without a mouse, as the tests drive them.
    void doubleClick (bool altDown);
    void drop (const String& description);

private:
    const juce::CriticalSection& treeLock() const;
    // Asks for a new folder in this one, named by nameIn from its children.
    void createNewFolderNamedBy (String (*nameIn) (const juce::ValueTree&));
    void handleMenuResult (int result, juce::Component* dialogParent);
    ContextMenu createMultipleMenu();
    ContextMenu createSingleMenu();
    static String nodePath (const juce::ValueTree& node);
    static bool nodeIsFolder (const juce::ValueTree& node);

    juce::ValueTree node;
    FileTreeCallbacks* callbacks;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FileTreeItem)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileTreeItem)
};
