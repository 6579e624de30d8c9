// BounceComp's two lists: the bounce results with their menus and in-place
// rename, and the source list.
#include "BounceComp.h"

#include "BounceRename.h"
#include "BounceRowPainter.h"
#include "CFSMgr.h"
#include "OverlayDialog.h"
#include "Session.h"

#include <algorithm>
#include <limits>

namespace
{
const juce::Identifier nameId ("name");
const juce::Identifier createdAtId ("created_at");
const juce::Identifier durationId ("duration_ms");
const juce::Identifier fileType ("file");
const juce::Identifier dirType ("dir");

// Newest first; a file without a creation time counts as the newest.
juce::int64 sortKey (const juce::ValueTree& node)
{
    const auto created = (juce::int64) node.getProperty (createdAtId);
    return created == 0 ? std::numeric_limits<juce::int64>::max() : created;
}

// Takes the direct children of type "file"; sub-folders are skipped, so the caller has to walk
// them itself. The sort is stable, so files with equal keys keep their tree order. With created_at
// values 100, 300 and none, the order becomes none, 300, 100.
void appendSortedFiles (const juce::ValueTree& folder, const juce::String& prefix, bool inSubFolder,
                        std::vector<BounceEntry>& entries)
{
    std::vector<juce::ValueTree> found;
    for (int i = 0; i < folder.getNumChildren(); ++i)
        if (folder.getChild (i).hasType (fileType))
            found.push_back (folder.getChild (i));
    std::stable_sort (found.begin(), found.end(),
                      [] (const juce::ValueTree& a, const juce::ValueTree& b) { return sortKey (a) > sortKey (b); });
    for (const auto& node : found)
        entries.push_back ({ node, prefix + node.getProperty (nameId).toString(), false, inSubFolder });
}

juce::String quoted (const juce::String& name)
{
    return "\"" + name + "\"";
}
}

//==============================================================================
// Building the lists

void BounceComp::rebuildBounceList()
{
    // Held for the whole rebuild, because the nodes belong to the file store's tree, which other
    // threads may change. Taking nameOf's lock again on the same thread is fine, as a JUCE
    // CriticalSection is re-entrant.
    const juce::ScopedLock sl (treeLock());
    // An open editor stands over a row number and a path that the rebuild may invalidate, so it is
    // closed before the entries go. Text typed but not yet committed is dropped.
    closeRenameEditor();
    bounceEntries.clear();

    if (bouncesFolder.isValid())
    {
        // Files directly under the folder come first, then each sub-folder's row followed at once
        // by its own files. A folder inside a sub-folder gets no row.
        appendSortedFiles (bouncesFolder, "Bounces/", false, bounceEntries);
        for (int i = 0; i < bouncesFolder.getNumChildren(); ++i)
        {
            const auto folder = bouncesFolder.getChild (i);
            if (! folder.hasType (dirType))
                continue;
            const auto folderPath = "Bounces/" + folder.getProperty (nameId).toString();
            bounceEntries.push_back ({ folder, folderPath, true });
            appendSortedFiles (folder, folderPath + "/", true, bounceEntries);
        }
    }

    // The list box must learn the new row count from getNumRows before a row is selected below.
    bounceList.updateContent();

    if (selectedPath.isNotEmpty())
    {
        // The selection is remembered by path, since a new or removed file shifts the row numbers.
        // A file that was renamed or removed is no longer found under its old path, so the
        // remembered path and the waveform are cleared.
        const auto found = std::find_if (bounceEntries.begin(), bounceEntries.end(), [&] (const BounceEntry& e) {
            return ! e.isFolder && e.path == selectedPath;
        });
        if (found != bounceEntries.end())
            bounceList.selectRow ((int) (found - bounceEntries.begin()));
        else
        {
            selectedPath.clear();
            waveform.clear();
        }
    }
    bounceList.repaint();
}

// Fills the source list from what the source box has chosen: id 1 stands for the loaded files, a
// higher id for a named file set. Without a file store, or with nothing chosen, the list ends up
// empty.
void BounceComp::rebuildFileSetList()
{
    const juce::ScopedLock sl (treeLock());
    fileSetModel.files.clear();

    const int source = sourceBox.getSelectedId();
    if (source == 1 && files != nullptr)
    {
        const auto loaded = loadedFiles();
        if (loaded.size() == 1)
        {
            if (auto node = files->getNode (loaded[0]); node.isValid())
                fileSetModel.files.push_back (node);
        }
        else if (loaded.size() > 1)
        {
            // Several loaded files share one row that shows the longest duration, not the sum:
            // 60000 ms and 90000 ms give 90000. A path without a node, or a node without a
            // duration, leaves the maximum as it is.
            juce::int64 longest = 0;
            const auto tree = files->getTree();
            for (const auto& path : loaded)
                if (const auto node = rkw::CFSMgr::findNode (tree, path); tree.isValid() && node.isValid())
                    longest = juce::jmax (longest, (juce::int64) node.getProperty (durationId));
            // A free-standing node that is not in the file store's tree. It carries just the name
            // and the duration, the two properties paintFileSetRow reads.
            juce::ValueTree multiple (fileType);
            multiple.setProperty (nameId, "[Multiple Files]", nullptr);
            multiple.setProperty (durationId, longest, nullptr);
            fileSetModel.files.push_back (multiple);
        }
    }
    else if (source > 1 && files != nullptr)
    {
        // The set is looked up by the box's text, so the item texts must match the folder names.
        // An invalid set has no children and leaves the list empty; from a larger set the first
        // ten files are shown.
        const auto sets = rkw::CFSMgr::childNamed (files->getTree(), "File Sets");
        const auto set = rkw::CFSMgr::childNamed (sets, sourceBox.getText());
        for (int i = 0; i < set.getNumChildren() && fileSetModel.files.size() < 10; ++i)
            if (set.getChild (i).hasType (fileType))
                fileSetModel.files.push_back (set.getChild (i));
    }

    fileSetList.updateContent();
    fileSetList.repaint();
}

//==============================================================================
// The bounce list's model

int BounceComp::getNumRows()
{
    return (int) bounceEntries.size();
}

void BounceComp::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // The list box may ask for rows beyond the last entry, to fill the space below it, so the row
    // is checked before it is used as an index.
    if (row < 0 || row >= (int) bounceEntries.size())
        return;
    const juce::ScopedLock sl (treeLock());
    BounceRowPainter::paintBounceRow (g, bounceEntries[(size_t) row], row, width, height, selected);
}

// Also reached through rebuildBounceList when it selects a row again, so the peaks are then
// fetched anew. Selecting a folder, or nothing, clears both the waveform and the remembered path.
void BounceComp::selectedRowsChanged (int lastRowSelected)
{
    closeRenameEditor();
    if (lastRowSelected >= 0 && lastRowSelected < (int) bounceEntries.size()
        && ! bounceEntries[(size_t) lastRowSelected].isFolder)
    {
        selectedPath = bounceEntries[(size_t) lastRowSelected].path;
        // Peaks with no channels mean there is nothing to draw; the view is cleared so that it
        // does not go on showing the previous file.
        auto peaks = files != nullptr ? files->getPeaks (selectedPath) : rkw::PeakData();
        if (peaks.getNumChannels() == 0)
            waveform.clear();
        else
            waveform.setPeaks (std::move (peaks));
        return;
    }
    waveform.clear();
    selectedPath.clear();
}

// A folder is not busy by itself; folderHasBusyChild answers for its contents. Both read shared
// nodes without locking, so the caller holds treeLock, as rowMenuFor does.
bool BounceComp::isEntryBusy (const BounceEntry& entry) const
{
    return ! entry.isFolder && BounceRowPainter::isBusy (entry.node);
}

bool BounceComp::folderHasBusyChild (const BounceEntry& entry) const
{
    for (int i = 0; i < entry.node.getNumChildren(); ++i)
        if (BounceRowPainter::isBusy (entry.node.getChild (i)))
            return true;
    return false;
}

void BounceComp::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (row < 0 || row >= (int) bounceEntries.size() || ! e.mods.isPopupMenu())
        return;
    showRowMenu (row);
}

// Decides what a right-click offers, without showing anything. Kind none, with no items, is
// returned for a row out of range, a busy file or a folder holding a busy file, and showRowMenu
// then opens no menu.
BounceRowMenu BounceComp::rowMenuFor (int row) const
{
    BounceRowMenu menu;
    if (row < 0 || row >= (int) bounceEntries.size())
        return menu;
    const juce::ScopedLock sl (treeLock());
    menu.row = row;

    // The joint menu needs the clicked row to be part of the selection. A right-click on a row
    // outside it concerns that row alone.
    if (bounceList.getNumSelectedRows() > 1 && bounceList.isRowSelected (row))
    {
        bool plainFiles = true;
        for (int i = 0; i < (int) bounceEntries.size(); ++i)
        {
            if (! bounceList.isRowSelected (i))
                continue;
            const auto& entry = bounceEntries[(size_t) i];
            // Once false it stays false: a single folder or busy file among the selected rows
            // rules out the joint menu.
            plainFiles = plainFiles && ! entry.isFolder && ! isEntryBusy (entry);
            menu.paths.add (entry.path);
        }
        if (plainFiles)
        {
            const auto n = juce::String (menu.paths.size());
            menu.kind = BounceRowMenu::Kind::several;
            // The ids mean the same in all three menus: 1 downloads, 2 renames, 3 deletes. Rename
            // is left out here, as one name cannot serve several files.
            menu.items = { { 1, "Download " + n + " files" }, { 3, "Delete " + n + " files" } };
            return menu;
        }
        // A folder or a busy file among them: the clicked row's own menu.
        menu.paths.clear();
    }

    const auto& entry = bounceEntries[(size_t) row];
    if (entry.isFolder ? folderHasBusyChild (entry) : isEntryBusy (entry))
        return menu;
    menu.kind = entry.isFolder ? BounceRowMenu::Kind::folder : BounceRowMenu::Kind::file;
    menu.paths.add (entry.path);
    menu.items = { { 1, "Download" }, { 2, "Rename" }, { 3, "Delete" } };
    return menu;
}

void BounceComp::showRowMenu (int row)
{
    const auto offered = rowMenuFor (row);
    if (offered.kind == BounceRowMenu::Kind::none)
        return;

    juce::PopupMenu menu;
    for (const auto& [id, text] : offered.items)
        menu.addItem (id, text);
    // The menu answers later, when this component may be gone, hence the safe pointer. The offer
    // is captured by value, so the answer applies to the paths that were offered, even if the
    // selection has changed since.
    juce::Component::SafePointer<BounceComp> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options(), [self, offered] (int result) {
        if (self == nullptr)
            return;
        // Several files are handled by their paths alone. The other two kinds hold exactly one
        // path, which is passed with the row so that menuEntry can compare them.
        if (offered.kind == BounceRowMenu::Kind::several)
            self->handleMultiMenuResult (offered.paths, result);
        else if (offered.kind == BounceRowMenu::Kind::folder)
            self->handleFolderMenuResult (offered.row, offered.paths[0], result);
        else
            self->handleFileMenuResult (offered.row, offered.paths[0], result);
    });
}

juce::File BounceComp::localTarget (const juce::String& name) const
{
    // Where the file store puts a download: the checked download folder.
    const auto folder = files != nullptr ? files->getDownloadFolder()
                                         : juce::File (session.getUserSettings().getValue ("recorderWavDir"));
    return folder.getChildFile (name);
}

// Turns a menu answer back into an entry, or null when it no longer applies. Result 0 means the
// menu was dismissed. The pointer leads into bounceEntries and is valid until the next rebuild, so
// callers copy path and name from it first.
const BounceEntry* BounceComp::menuEntry (int row, const juce::String& clickedPath, int result, bool folder) const
{
    if (result == 0 || files == nullptr || row < 0 || row >= (int) bounceEntries.size())
        return nullptr;
    const auto& entry = bounceEntries[(size_t) row];
    // The list may have been rebuilt while the menu was open.
    if (entry.isFolder != folder || entry.path != clickedPath)
        return nullptr;
    return &entry;
}

// The lock covers the property read, and the name is returned as a string of its own, so callers
// can go on using it after the lock is released.
juce::String BounceComp::nameOf (const BounceEntry& entry) const
{
    const juce::ScopedLock sl (treeLock());
    return entry.node.getProperty (nameId).toString();
}

// Returns whether a transfer can start, and tells the user when it cannot. The alert does not hold
// up the caller, which must give up the action on false.
bool BounceComp::connectedFor (const juce::String& what)
{
    if (files == nullptr || files->canTransfer())
        return true;
    showAlert (this, rkw::CFSMgr::notConnectedTitle, rkw::CFSMgr::notConnectedMessage (what), [] (int) {});
    return false;
}

// Returns before the user has answered; the action runs later, from the dialog's callback. It is
// skipped on Cancel and when this component has gone meanwhile, so callers must capture copies,
// not entries or references.
void BounceComp::confirmThen (const juce::String& title, const juce::String& question, const juce::String& action,
                              std::function<void()> then)
{
    juce::Component::SafePointer<BounceComp> self (this);
    showChoice (this, title, question, action, "Cancel", [self, then = std::move (then)] (bool yes) {
        if (yes && self != nullptr)
            then();
    }, 400, 160);
}

void BounceComp::handleFileMenuResult (int row, const juce::String& clickedPath, int result)
{
    const auto* entry = menuEntry (row, clickedPath, result, false);
    if (entry == nullptr)
        return;

    // Copied now, because the question below is answered later, when the entry may have been
    // replaced by a rebuild.
    const auto path = entry->path;
    const auto name = nameOf (*entry);
    auto* store = files;
    // Checked before the overwrite question, so that the user is not asked about a download that
    // cannot start.
    if (result == 1 && ! connectedFor ("download files"))
        return;
    if (result == 1)
    {
        if (localTarget (name).existsAsFile())
            confirmThen ("Overwrite File", "Are you sure you want to overwrite " + quoted (name) + " locally?", "Overwrite",
                         [store, path] { store->queueDownload (path); });
        else
            store->queueDownload (path);
    }
    else if (result == 2)
        startRename (row);
    else if (result == 3)
        store->deleteEntity (path);
}

// Follows the same steps as the file menu, but looks for a local directory of that name, queues
// the folder as a whole and asks before deleting, since the contents go with it.
void BounceComp::handleFolderMenuResult (int row, const juce::String& clickedPath, int result)
{
    const auto* entry = menuEntry (row, clickedPath, result, true);
    if (entry == nullptr)
        return;

    const auto path = entry->path;
    const auto name = nameOf (*entry);
    auto* store = files;
    if (result == 1 && ! connectedFor ("download files"))
        return;
    if (result == 1)
    {
        if (localTarget (name).isDirectory())
            confirmThen ("Overwrite Folder",
                         "The folder " + quoted (name) + " already exists locally. Do you want to overwrite its contents?",
                         "Overwrite", [store, path] { store->queueFolderDownload (path); });
        else
            store->queueFolderDownload (path);
    }
    else if (result == 2)
        startRename (row);
    else if (result == 3)
        confirmThen ("Delete Folder", "Are you sure you want to delete " + quoted (name) + " and all its contents?", "Delete",
                     [store, path] { store->deleteEntity (path); });
}

// Works on the paths captured when the menu opened and needs no row check, so a rebuild in between
// does not change which files are meant.
void BounceComp::handleMultiMenuResult (const juce::StringArray& paths, int result)
{
    if (files == nullptr)
        return;
    auto* store = files;
    if (result == 1 && ! connectedFor ("download files"))
        return;
    if (result == 1)
    {
        for (const auto& path : paths)
            store->queueDownload (path);
    }
    else if (result == 3)
    {
        confirmThen ("Delete Files", "Are you sure you want to delete " + juce::String (paths.size()) + " files?", "Delete",
                     [store, paths] {
                         for (const auto& path : paths)
                             store->deleteEntity (path);
                     });
    }
}

//==============================================================================
// Following the tree (any thread, under the file store's lock): flags only.

void BounceComp::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // Name and creation time decide a row's path and place, so they call for a rebuild. Other
    // properties, such as state and progress, are read from the shared node at paint time, and a
    // repaint is enough.
    if (property == nameId || property == createdAtId)
        needRebuild = true;
    else
        needRepaintList = true;
}

void BounceComp::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)
{
    needRebuild = true;
}

void BounceComp::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)
{
    needRebuild = true;
}

void BounceComp::valueTreeChildOrderChanged (juce::ValueTree&, int, int)
{
    needRebuild = true;
}

//==============================================================================
// Rename in place

void BounceComp::startRename (int row)
{
    // Must come before the fields are set, as closing marks the rename as finished; renameFinished
    // is put back to false below for the new editor.
    closeRenameEditor();
    if (row < 0 || row >= (int) bounceEntries.size())
        return;

    const auto& entry = bounceEntries[(size_t) row];
    // Old name and path are kept apart from the entry, so that commitRename does not depend on the
    // row still being there.
    renameOldName = nameOf (entry);
    renamePath = entry.path;
    renameFinished = false;

    auto* viewport = bounceList.getViewport();
    const int rowHeight = bounceList.getRowHeight();
    renameEditor = std::make_unique<juce::TextEditor>();
    addChildComponent (*renameEditor);
    // Places the editor over the row as scrolled: with rows 24 high, row 5 and a view position of
    // 60, its top is 5 * 24 - 60 = 60 pixels below the viewport's top.
    renameEditor->setBounds (bounceList.getX() + viewport->getX() + 8,
                             bounceList.getY() + viewport->getY() + row * rowHeight - viewport->getViewPositionY(),
                             viewport->getViewedComponent() != nullptr ? viewport->getViewedComponent()->getWidth() - 16
                                                                      : bounceList.getWidth() - 16,
                             rowHeight);
    renameEditor->setFont (14.0f);
    renameEditor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
    renameEditor->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    renameEditor->setColour (juce::TextEditor::outlineColourId, juce::Colour (BounceRowPainter::lightBlue));
    renameEditor->setText (renameOldName, juce::dontSendNotification);
    juce::Component::SafePointer<BounceComp> self (this);
    renameEditor->onReturnKey = [self] {
        if (self == nullptr || self->renameFinished)
            return;
        // Set before the commit, so that a second Return or a click arriving before the deferred
        // close does not send the name twice.
        self->renameFinished = true;
        self->commitRename();
        // Never deleted inside its own callback.
        juce::MessageManager::callAsync ([self] {
            if (self != nullptr)
                self->closeRenameEditor();
        });
    };
    renameEditor->setVisible (true);
    renameEditor->grabKeyboardFocus();
    renameEditor->selectAll();
    // Lets mouseDown hear clicks on other components too, which end the rename. closeRenameEditor
    // takes the listener off again.
    juce::Desktop::getInstance().addGlobalMouseListener (this);
}

// A click outside the editor commits the name just as Return does. Clicks on the editor or on its
// inner components are left alone, so the caret can be moved and text selected.
void BounceComp::mouseDown (const juce::MouseEvent& e)
{
    if (renameEditor == nullptr || renameFinished)
        return;
    auto* target = e.eventComponent;
    if (target == renameEditor.get() || renameEditor->isParentOf (target))
        return;

    renameFinished = true;
    commitRename();
    juce::Component::SafePointer<BounceComp> self (this);
    // Deferred as in onReturnKey, so the editor is not deleted while the click is still being
    // delivered.
    juce::MessageManager::callAsync ([self] {
        if (self != nullptr)
            self->closeRenameEditor();
    });
}

// Sends the name if nameToSend leaves anything to send; an empty result ends the rename silently.
// The alert appears when the store itself refuses the name. Closing the editor is left to the
// caller.
void BounceComp::commitRename()
{
    if (renameEditor == nullptr || files == nullptr)
        return;
    const auto name = BounceRename::nameToSend (renameOldName, renameEditor->getText());
    if (name.isNotEmpty() && ! files->renameEntity (renamePath, name))
        showAlert (this, rkw::CFSMgr::refusedNameTitle, rkw::CFSMgr::refusedNameMessage (name), [] (int) {});
}

// Discards the editor without committing. It may be called with none open: removing an absent
// listener and resetting an empty pointer do nothing.
void BounceComp::closeRenameEditor()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    renameFinished = true;
    renameEditor.reset();
}
