#pragma once

#include "FileTreeCallbacks.h"
#include "FileTreeItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

// The server-file panel of the SOURCE tab: the file store's tree as a tree
// view that keeps open folders, selection and scroll position across the
// store's changes, names edited in place, and audio files dropped from the
// desktop turned into uploads. It requests nothing itself: every action
// leaves through callbacks, which the owner binds.
//
// Items are built only for folders that are open. A folder the user has not
// opened or closed starts open while the rows opened so far in a rebuild
// stay within defaultOpenRows; past them it starts closed and builds its
// items once opened, so that a tree of any size costs a rebuild no more
// than that many rows (and the top level).
//
// The tree is the file store's own object, changed on the "Session" thread
// under the store's lock; the view takes that lock (setTreeLock) around
// every read, and the tree's listener only sets flags for the next refresh.
class FileTreeComp : public juce::Component,
                     public juce::ValueTree::Listener
{
public:
    class FileTreeView : public juce::TreeView
    {
    public:
        bool isInterestedInFileDrag (const juce::StringArray& files) override;
        void fileDragMove (const juce::StringArray& files, int x, int y) override;
        void fileDragExit (const juce::StringArray& files) override;
        void filesDropped (const juce::StringArray& files, int x, int y) override;
        void paintOverChildren (juce::Graphics&) override;

        const juce::CriticalSection& getTreeLock() const { return *treeLock; }

        std::function<bool (const juce::StringArray& files)> fileFilter;
        std::function<void (const juce::StringArray& files, int x, int y)> onFilesDropped;
        juce::Rectangle<int> dropHighlight;
        const juce::CriticalSection* treeLock = &unshared;

        // Folders the user opened (true) or closed, by path: they keep that
        // across rebuilds.
        std::map<juce::String, bool> opennessByHand;
        // Rows that folders opening by default may still add in this rebuild.
        int rowsLeftToOpen = 0;
        // Set while the view's own rule closes a folder, which is no choice of the user's.
        bool applyingOpenness = false;

    private:
        juce::CriticalSection unshared;
    };

    static constexpr int defaultOpenRows = 2000;

    FileTreeComp();
    ~FileTreeComp() override;

    // The lock that guards the tree handed to setTree (the file store's).
    void setTreeLock (const juce::CriticalSection& lock);
    void setTree (const juce::ValueTree& newTree);
    void refresh();
    juce::ValueTree getSelectedNode() const;
    void rebuildTree();
    void startRename (juce::TreeViewItem* item);
    void commitRename();
    void closeRenameEditor();
    juce::String getFolderPathAt (int y) const;
    void uploadDroppedFiles (const juce::StringArray& files, int y);

    // A server entry's new name: one path segment, so no "/", no control
    // characters (NUL among them), and neither "." nor "..".
    static bool isAcceptableName (const juce::String& name);
    static bool isUploadable (const juce::String& path);

    bool isRenaming() const { return renameEditor != nullptr; }
    juce::TextEditor* getRenameEditor() const { return renameEditor.get(); }
    FileTreeView& getView() { return view; }
    FileTreeItem* getRootItem() const { return rootItem.get(); }
    bool isRebuildPending() const { return needRebuild.load(); }
    bool isRepaintPending() const { return needRepaint.load(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;
    void valueTreeParentChanged (juce::ValueTree&) override {}

    FileTreeCallbacks callbacks;

private:
    void postClose();

    FileTreeView view;
    juce::ValueTree tree;
    std::unique_ptr<FileTreeItem> rootItem;
    std::unique_ptr<juce::TextEditor> renameEditor;
    juce::String renamePath;
    juce::String renameOldName;
    std::atomic<bool> needRebuild { false };
    std::atomic<bool> needRepaint { false };
    bool renameFinished = true;
    bool renamingFile = false;
    bool listening = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FileTreeComp)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileTreeComp)
};
