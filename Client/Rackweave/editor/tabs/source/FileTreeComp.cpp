/*
 * Shows a shared tree in a view and turns desktop drops and in-place renames into callbacks. The
 * tree listener only raises atomic flags; refresh later rebuilds or repaints, so a change shows
 * once refresh is called. A rename runs from startRename through commitRename to a posted
 * closeRenameEditor, and renameFinished lets it commit only once. The lock has to be set before
 * the tree, because setTree registers its listener under whichever lock the view holds at that
 * moment.
 */
#include "FileTreeComp.h"

#include "LogText.h"

namespace
{
const juce::Identifier nameId ("name");
}

bool FileTreeComp::isUploadable (const juce::String& path)
{
    return path.endsWithIgnoreCase (".wav") || path.endsWithIgnoreCase (".aif");
}

bool FileTreeComp::isAcceptableName (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.containsChar ('/'))
        return false;
    // Steps by characters, not bytes; the two tests cover the ASCII control characters.
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7F)
            return false;
    return true;
}

//==============================================================================
bool FileTreeComp::FileTreeView::isInterestedInFileDrag (const juce::StringArray& files)
{
    return fileFilter ? fileFilter (files) : false;
}

void FileTreeComp::FileTreeView::fileDragMove (const juce::StringArray&, int, int y)
{
    const juce::ScopedLock l (*treeLock);
    auto* item = getItemAt (y);
    // Taken relative to the view's corner, not the scrolled content, because paintOverChildren
    // draws in the view's coordinates.
    dropHighlight = item != nullptr ? item->getItemPosition (true) : juce::Rectangle<int>();
    repaint();
}

void FileTreeComp::FileTreeView::fileDragExit (const juce::StringArray&)
{
    dropHighlight = {};
    repaint();
}

void FileTreeComp::FileTreeView::filesDropped (const juce::StringArray& files, int x, int y)
{
    dropHighlight = {};
    repaint();
    if (onFilesDropped)
        onFilesDropped (files, x, y);
}

void FileTreeComp::FileTreeView::paintOverChildren (juce::Graphics& g)
{
    if (dropHighlight.getWidth() < 1 || dropHighlight.getHeight() < 1)
        return;
    g.setColour (juce::Colour (0x26FFFFFF));
    g.fillRect (dropHighlight);
    g.setColour (juce::Colours::white);
    g.fillRect (0, dropHighlight.getBottom() - 1, getWidth(), 1);
}

//==============================================================================
FileTreeComp::FileTreeComp()
{
    view.setDefaultOpenness (true);
    view.setRootItemVisible (true);
    view.setMultiSelectEnabled (true);
    view.setColour (juce::TreeView::backgroundColourId, juce::Colour (0x00000000));
    view.setColour (juce::TreeView::linesColourId, juce::Colour (0x4C808080));
    addAndMakeVisible (view);

    // One uploadable file is enough to accept a mixed drag; uploadDroppedFiles skips the others.
    view.fileFilter = [] (const juce::StringArray& files) {
        for (auto& f : files)
            if (isUploadable (f))
                return true;
        return false;
    };
    view.onFilesDropped = [this] (const juce::StringArray& files, int, int y) { uploadDroppedFiles (files, y); };
    // Bound here because renaming needs this component's editor. An owner that assigns a whole new
    // FileTreeCallbacks would lose it, so members should be bound singly.
    callbacks.onStartRename = [this] (juce::TreeViewItem* item) { startRename (item); };
}

FileTreeComp::~FileTreeComp()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    // The view holds a bare pointer to the root, so it must let go before rootItem is destroyed.
    view.setRootItem (nullptr);
    if (tree.isValid())
    {
        // The lock is still used here, so its owner has to outlive this component while a tree is
        // set.
        const juce::ScopedLock l (*view.treeLock);
        tree.removeListener (this);
    }
    renameEditor.reset();
    rootItem.reset();
}

void FileTreeComp::setTreeLock (const juce::CriticalSection& lock)
{
    view.treeLock = &lock;
}

void FileTreeComp::setTree (const juce::ValueTree& newTree)
{
    // ValueTree equality means the same underlying node, not equal contents, so a copy with the
    // same data still counts as new.
    if (newTree == tree)
        return;
    const juce::ScopedLock l (*view.treeLock);
    if (tree.isValid())
        tree.removeListener (this);
    tree = newTree;
    needRebuild = true;
    if (tree.isValid())
        tree.addListener (this);
}

void FileTreeComp::refresh()
{
    // The exchange lowers the flag before the work starts, so a change that arrives during the
    // rebuild raises it again and is handled by the next refresh.
    if (needRebuild.exchange (false))
        rebuildTree();
    if (needRepaint.exchange (false))
        view.repaint();
}

// With several items selected, the first one counts; with none, the result is an invalid tree.
juce::ValueTree FileTreeComp::getSelectedNode() const
{
    if (auto* item = dynamic_cast<FileTreeItem*> (view.getSelectedItem (0)))
        return item->getNode();
    return {};
}

void FileTreeComp::rebuildTree()
{
    // Discards an unfinished rename, since the row under the editor is about to be replaced.
    closeRenameEditor();
    const juce::ScopedLock l (*view.treeLock);
    if (! tree.isValid())
    {
        view.setRootItem (nullptr);
        rootItem.reset();
        return;
    }
    // The selection and the scroll position come back after the rebuild;
    // each folder takes its openness from the view as it is built. The
    // state's element is neither "OPEN" nor "CLOSED", so that restoring it
    // leaves the openness as the build made it.
    std::unique_ptr<juce::XmlElement> kept;
    // The first build has no earlier items, hence nothing to keep.
    if (rootItem != nullptr)
    {
        kept = std::make_unique<juce::XmlElement> ("VIEW");
        kept->setAttribute ("scrollPos", view.getViewport()->getViewPositionY());
        for (int i = 0; i < view.getNumSelectedItems(); ++i)
            kept->createNewChildElement ("SELECTED")->setAttribute ("id", view.getSelectedItem (i)->getItemIdentifierString());
    }
    // Detached first, because assigning rootItem below destroys the old items.
    view.setRootItem (nullptr);
    view.rowsLeftToOpen = defaultOpenRows;
    auto fresh = std::make_unique<FileTreeItem> (tree, &callbacks);
    rootItem = std::move (fresh);
    view.setRootItem (rootItem.get());
    // Has to follow setRootItem: selected identifiers are looked up among the new items, and those
    // that no longer exist are dropped.
    if (kept != nullptr)
        view.restoreOpennessState (*kept, true);
}

// A file row stands for its parent folder. The result is empty below the last row or when the item
// has no parent.
juce::String FileTreeComp::getFolderPathAt (int y) const
{
    const juce::ScopedLock l (*view.treeLock);
    auto* item = dynamic_cast<FileTreeItem*> (view.getItemAt (y));
    if (item == nullptr)
        return {};
    if (item->isFolder())
        return item->getPath();
    auto* parent = dynamic_cast<FileTreeItem*> (item->getParentItem());
    return parent != nullptr ? parent->getPath() : juce::String();
}

void FileTreeComp::uploadDroppedFiles (const juce::StringArray& files, int y)
{
    if (! callbacks.onUploadFile)
        return;
    // Resolved once before the callbacks run, so the whole drop goes to one folder even if an
    // upload changes the rows.
    const auto folder = getFolderPathAt (y);
    for (auto& f : files)
        if (isUploadable (f))
            callbacks.onUploadFile (f, folder);
}

void FileTreeComp::startRename (juce::TreeViewItem* treeItem)
{
    closeRenameEditor();
    auto* item = dynamic_cast<FileTreeItem*> (treeItem);
    if (item == nullptr)
        return;
    // Item positions are relative to the view, but the editor is a child of this component, where
    // the view sits 10 pixels lower.
    const auto area = item->getItemPosition (true) + view.getPosition();
    // Moves the editor right of the row's start by an amount that grows with its height: a height
    // of 20 gives 13 + 4 + 6 = 23 pixels.
    const int offset = (int) ((float) area.getHeight() * 0.65f + 4.0f + 6.0f);

    // Kept as strings rather than an item pointer, so that committing does not depend on the item
    // still existing.
    renamePath = item->getPath();
    renameOldName = item->getUniqueName();
    renamingFile = ! item->isFolder();
    renameFinished = false;

    renameEditor = std::make_unique<juce::TextEditor>();
    renameEditor->setMultiLine (false);
    renameEditor->setFont (juce::Font (14.0f));
    renameEditor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
    renameEditor->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    renameEditor->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xFFADD8E6));
    renameEditor->setText (renameOldName, false);
    renameEditor->selectAll();
    renameEditor->setBounds (area.getX() + offset, area.getY(), area.getWidth() - offset, area.getHeight());
    renameEditor->onReturnKey = [this] {
        if (renameFinished)
            return;
        // Set before committing, so that a mouse press or second Return before the posted close
        // cannot commit again.
        renameFinished = true;
        commitRename();
        postClose();
    };
    addAndMakeVisible (*renameEditor);
    renameEditor->grabKeyboardFocus();
    // Lets a press elsewhere in the application reach mouseDown and end the edit.
    juce::Desktop::getInstance().addGlobalMouseListener (this);
}

// Closing waits for a later message because Return arrives in the editor's own callback, and
// destroying the editor there would destroy the running lambda. The weak reference covers this
// component being deleted first.
void FileTreeComp::postClose()
{
    juce::WeakReference<FileTreeComp> self (this);
    juce::MessageManager::callAsync ([self] {
        if (auto* comp = self.get())
            comp->closeRenameEditor();
    });
}

void FileTreeComp::mouseDown (const juce::MouseEvent& e)
{
    if (renameEditor == nullptr || renameFinished)
        return;
    // A press may land on a child inside the editor, so the parents are searched too; outside the
    // editor a press commits just as Return does.
    for (auto* c = e.eventComponent; c != nullptr; c = c->getParentComponent())
        if (c == renameEditor.get())
            return;
    renameFinished = true;
    commitRename();
    postClose();
}

void FileTreeComp::commitRename()
{
    if (renameEditor == nullptr)
        return;
    auto name = renameEditor->getText().trim();
    // An empty or unchanged name ends the edit without a request.
    if (name.isEmpty() || name == renameOldName)
        return;
    if (! isAcceptableName (name))
    {
        juce::Logger::writeToLog ("ERROR, rename refused, not a single name: " + rkw::LogText::outside (name).quoted());
        return;
    }
    if (renamingFile && renameOldName.containsChar ('.'))
    {
        const auto extension = renameOldName.fromLastOccurrenceOf (".", true, false);
        // Keeps a file's extension: "kick.wav" renamed to "snare" becomes "snare.wav", and
        // "snare.aif" becomes "snare.aif.wav". Folder names are taken as typed.
        if (! name.endsWithIgnoreCase (extension))
            name += extension;
    }
    // The tree is not edited here; the row shows the new name once the tree itself changes.
    if (callbacks.onRename)
        callbacks.onRename (renamePath, name);
}

// Closes without committing, and may be called when no editor is open.
void FileTreeComp::closeRenameEditor()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    renameFinished = true;
    renameEditor.reset();
}

void FileTreeComp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void FileTreeComp::resized()
{
    view.setBounds (0, 10, getWidth(), juce::jmax (0, getHeight() - 10));
}

void FileTreeComp::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // A new name needs fresh items, while other properties only need the existing rows redrawn.
    if (property == nameId)
        needRebuild = true;
    else
        needRepaint = true;
}

void FileTreeComp::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)
{
    // Changes between two refreshes merge into one rebuild, however many children arrive.
    needRebuild = true;
}

void FileTreeComp::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)
{
    needRebuild = true;
}

void FileTreeComp::valueTreeChildOrderChanged (juce::ValueTree&, int, int)
{
    needRebuild = true;
}
