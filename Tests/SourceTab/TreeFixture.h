/*
 * Builds small file trees, answers overlay dialogs and drives a FileTreeComp for tests without a
 * window. The node helpers make the juce::ValueTree that a TreeFixture takes as its root, and the
 * fixture's callbacks turn the tree's requests into lines of text in `calls`, which a test can
 * compare. Menu entries are found by their text and run through the menu's own handler. Dialogs
 * are reached through the list that openOverlayDialogs() gives, and messages are pumped until an
 * answered dialog has left it.
 */
#pragma once

#include "FileTreeComp.h"
#include "MessagePump.h"
#include "OverlayDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace rkw::test
{
// A file tree node as the file store keeps it.
inline juce::ValueTree treeNode (const char* type, const juce::String& name, std::initializer_list<juce::ValueTree> children = {},
                                 const juce::String& state = {})
{
    juce::ValueTree n { juce::Identifier (type) };
    n.setProperty ("name", name, nullptr);
    // An empty state leaves the property out, so the node has no "state" at all rather than a
    // blank one.
    if (state.isNotEmpty())
        n.setProperty ("state", state, nullptr);
    // A ValueTree node has one parent, so a child that already sits in another tree would be taken
    // out of it here. Pass fresh nodes.
    for (auto c : children)
        n.appendChild (c, nullptr);
    return n;
}

inline juce::ValueTree dirNode (const juce::String& name, std::initializer_list<juce::ValueTree> children = {})
{
    return treeNode ("dir", name, children);
}

inline juce::ValueTree fileNode (const juce::String& name, const juce::String& state = {})
{
    return treeNode ("file", name, {}, state);
}

// Every dialog open now, newest last.
inline OverlayDialog* lastDialog()
{
    auto& open = openOverlayDialogs();
    // back() on an empty list is undefined, so no dialog gives null, which answerDialog() takes as
    // nothing to do.
    return open.empty() ? nullptr : open.back();
}

// Answers the newest dialog with the button of that index.
inline void answerDialog (int index)
{
    auto* d = lastDialog();
    if (d == nullptr)
        return;
    // The index counts from 0 and must be below the number of buttons.
    d->buttonClicked (d->getButtons()[(size_t) index].get());
    // The dialog may be destroyed while messages run, so `d` is compared as an address and not
    // used again.
    pumpUntil ([d] {
        auto& open = openOverlayDialogs();
        return std::find (open.begin(), open.end(), d) == open.end();
    }, 5000);
}

inline void closeAllDialogs()
{
    // The list is read anew each round because a dismissal changes it. The 5 ms of pumping let
    // messages posted by the dismissal run.
    while (! openOverlayDialogs().empty())
        openOverlayDialogs().back()->dismiss(), pumpFor (5);
}

// A file tree in a window-less top-level component, sized so that every row
// lays out, with callbacks that record what they are asked.
struct TreeFixture
{
    // Declared before `tree`, so the tree is destroyed first and leaves a parent that still
    // exists.
    juce::Component top;
    FileTreeComp tree;
    juce::StringArray calls;

    explicit TreeFixture (juce::ValueTree root)
    {
        top.setSize (400, 600);
        top.addAndMakeVisible (tree);
        tree.setBounds (0, 0, 300, 600);
        // A reference to the tree's own callbacks. The lambdas keep `this`, so the fixture has to
        // stay at one address.
        auto& c = tree.callbacks;
        c.onMove = [this] (auto& s, auto& d) { calls.add ("move " + s + " -> " + d); };
        c.onDelete = [this] (auto& p) { calls.add ("delete " + p); };
        c.onRename = [this] (auto& p, auto& n) { calls.add ("rename " + p + " -> " + n); };
        c.onUploadFile = [this] (auto& l, auto& f) { calls.add ("upload " + l + " -> " + f); };
        c.onNewFolder = [this] (auto& p, auto& n) { calls.add ("new " + p + " / " + n); };
        c.onDownload = [this] (auto& p) { calls.add ("download " + p); };
        c.onDoubleClick = [this] (auto& p, bool alt) { calls.add ("double " + p + (alt ? " alt" : "")); };
        c.onDuplicate = [this] (auto& p) { calls.add ("duplicate " + p); };
        c.onUploadInto = [this] (auto& p) { calls.add ("upload into " + p); };
        c.onCancelUpload = [this] (auto& p) { calls.add ("cancel " + p); };
        // The two batch callbacks record the number of paths and not the paths: three files give
        // "delete many 3".
        c.onDeleteMany = [this] (auto& ps) { calls.add ("delete many " + juce::String ((int) ps.size())); };
        c.onDownloadMany = [this] (auto& ps) { calls.add ("download many " + juce::String ((int) ps.size())); };
        tree.setTree (root);
        tree.refresh();
    }

    // Runs before the members are destroyed, so dialogs a test left open close while the tree
    // still exists.
    ~TreeFixture() { closeAllDialogs(); }

    // Finds the item of a path ("" for the root) in a view as it is now.
    struct ItemFinder
    {
        FileTreeComp& tree;

        FileTreeItem* operator() (const juce::String& path) const
        {
            // A std::function, so that the lambda can call itself. It looks at a parent before its
            // children and stops at the first match.
            std::function<FileTreeItem* (juce::TreeViewItem*)> search = [&] (juce::TreeViewItem* at) -> FileTreeItem* {
                auto* f = dynamic_cast<FileTreeItem*> (at);
                if (f != nullptr && f->getPath() == path)
                    return f;
                // The null check covers a view without a root item; the search then returns null.
                for (int i = 0; at != nullptr && i < at->getNumSubItems(); ++i)
                    if (auto* found = search (at->getSubItem (i)))
                        return found;
                return nullptr;
            };
            return search (tree.getRootItem());
        }
    };

    FileTreeItem* item (const juce::String& path) { return ItemFinder { tree } (path); }

    // A menu's entries as "text" or "text (disabled)", in order.
    static juce::StringArray entries (const FileTreeItem::ContextMenu& menu)
    {
        juce::StringArray out;
        // The iterator does not enter submenus, so a submenu shows up as the entry that opens it.
        for (juce::PopupMenu::MenuItemIterator it (menu.menu); it.next();)
            out.add (it.getItem().text + (it.getItem().isEnabled ? "" : " (disabled)"));
        return out;
    }

    // Returns the id of the first entry with that text, or 0 when there is none.
    static int idOf (const FileTreeItem::ContextMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu.menu); it.next();)
            if (it.getItem().text == text)
                return it.getItem().itemID;
        return 0;
    }

    // Runs a menu entry without showing the menu. The path must name an existing item, and a
    // disabled entry is handled like an enabled one, since idOf() looks at the text alone.
    void choose (const juce::String& path, const juce::String& text)
    {
        auto menu = item (path)->createContextMenu();
        menu.handle (idOf (menu, text));
    }
};
}

namespace rkw::test
{
// The posted close of a committed name edit has run.
inline bool pumpUntilClosed (FileTreeComp& tree)
{
    return pumpUntil ([&] { return ! tree.isRenaming(); }, 5000);
}
}
