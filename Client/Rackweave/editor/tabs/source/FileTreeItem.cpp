/*
 * Shows a ValueTree as rows of a JUCE tree view and turns clicks, menu choices and drops into
 * callbacks that carry paths. Opening a row goes through itemOpennessChanged, which settles
 * whether it stays open and has buildSubItems make the child rows; closing deletes them again.
 * Rows are therefore short-lived, and work that finishes later, such as a menu choice or an
 * answered question, holds its own copies of what it needs. Values are copied out under the tree
 * lock, which is released before a callback runs or a dialog appears.
 */
#include "FileTreeItem.h"

#include "FileTreeComp.h"
#include "OverlayDialog.h"

#include <algorithm>
#include <numeric>

namespace
{
// Property keys are made once, since building an Identifier from text looks it up in JUCE's string
// pool, too much work for each painted row.
const juce::Identifier nameId ("name"), stateId ("state"), progressId ("progress");

// Ids start at 1 because a PopupMenu reports 0 when it is dismissed without a choice.
enum MenuId
{
    renameId = 1,
    deleteId = 2,
    newFolderId = 3,
    downloadId = 4,
    newFileSetId = 5,
    duplicateId = 6,
    uploadId = 7,
    cancelId = 8,
    downloadManyId = 11,
    deleteManyId = 12
};

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

// "Drums/kick.wav" gives "kick.wav", and a path without "/" comes back whole. The fallback serves
// a path that ends in "/", whose last part would be empty.
juce::String lastPart (const juce::String& path)
{
    const auto part = path.fromLastOccurrenceOf ("/", false, false);
    return part.isEmpty() ? path : part;
}

// Looks at direct children only and compares case exactly, so "Mix" and "mix" count as different
// names. It takes no lock: the caller holds it.
bool hasChildNamed (const juce::ValueTree& folder, const juce::String& name)
{
    for (const auto& child : folder)
        if (child[nameId].toString() == name)
            return true;
    return false;
}
}

FileTreeItem::FileTreeItem (juce::ValueTree n, FileTreeCallbacks* c) : node (std::move (n)), callbacks (c)
{
}

// Looks the view up on each call, because an item can exist without one, like the detached item of
// a late menu choice.
const juce::CriticalSection& FileTreeItem::treeLock() const
{
    if (auto* view = dynamic_cast<FileTreeComp::FileTreeView*> (getOwnerView()))
        return view->getTreeLock();
    // Static, so that the returned reference outlives the call; all items without a FileTreeView
    // share this one lock.
    static juce::CriticalSection unshared;
    return unshared;
}

// The node's type decides, not its name or children, so an empty folder is still a folder. Takes
// no lock itself.
bool FileTreeItem::nodeIsFolder (const juce::ValueTree& n)
{
    return n.getType().toString() == "dir";
}

// Walks up from the node, putting each name in front, and stops before the topmost node, whose
// name is left out. For "kick.wav" in "Drums" below the root, the parts grow from "kick.wav" to
// "Drums", "kick.wav" and give "Drums/kick.wav". The root itself gives an empty path.
juce::String FileTreeItem::nodePath (const juce::ValueTree& n)
{
    juce::StringArray parts;
    for (auto at = n; at.isValid() && at.getParent().isValid(); at = at.getParent())
        parts.insert (0, at[nameId].toString());
    return parts.joinIntoString ("/");
}

bool FileTreeItem::isFolder() const
{
    const juce::ScopedLock l (treeLock());
    return nodeIsFolder (node);
}

// A missing or different state counts as idle. paintItem makes the same test on its own copy of
// the state, so a new busy state must be added in both places.
bool FileTreeItem::isBusy() const
{
    const juce::ScopedLock l (treeLock());
    const auto state = node[stateId].toString();
    return state == "uploading" || state == "downloading" || state == "bouncing";
}

// Goes by the name alone, ignoring case: depth and type play no part, so a file called "bounces"
// matches as well.
bool FileTreeItem::isSpecialName (const juce::String& name)
{
    return name.equalsIgnoreCase ("Bounces") || name.equalsIgnoreCase ("File Sets");
}

bool FileTreeItem::isSpecialFolder() const
{
    const juce::ScopedLock l (treeLock());
    return isSpecialName (node[nameId].toString());
}

juce::String FileTreeItem::getPath() const
{
    const juce::ScopedLock l (treeLock());
    return nodePath (node);
}

// getPath has released the lock by the time the callback runs. Without a callback nothing counts
// as in use.
bool FileTreeItem::isInUse() const
{
    return callbacks != nullptr && callbacks->isInUse && callbacks->isInUse (getPath());
}

// A plain folder gets 0, a file 1 and a special folder 2; a file with a special name gets 2 + 1 =
// 3 and comes last. Reads the node, so the caller holds the lock.
int FileTreeItem::displayRank (const juce::ValueTree& n)
{
    // Folders, then files, then the special folders.
    return (isSpecialName (n[nameId].toString()) ? 2 : 0) + (nodeIsFolder (n) ? 0 : 1);
}

// The same order that buildSubItems sorts by, here read straight from the nodes. The two must stay
// in step, and the caller holds the lock.
bool FileTreeItem::compareChildren (const juce::ValueTree& a, const juce::ValueTree& b)
{
    const int rankA = displayRank (a), rankB = displayRank (b);
    if (rankA != rankB)
        return rankA < rankB;
    return a[nameId].toString().compareIgnoreCase (b[nameId].toString()) < 0;
}

void FileTreeItem::buildSubItems()
{
    // Old rows go first, so calling this on an open folder refreshes it instead of doubling its
    // rows.
    clearSubItems();
    // Each child's place is read once, so that the sort compares plain
    // values, outside the tree's lock.
    struct Entry
    {
        int rank;
        juce::String name;
        // A ValueTree is a reference to shared data: the entry keeps the node alive but does not
        // copy its contents.
        juce::ValueTree node;
    };
    std::vector<Entry> children;
    {
        const juce::ScopedLock l (treeLock());
        children.reserve ((size_t) node.getNumChildren());
        for (const auto& child : node)
            children.push_back ({ displayRank (child), child[nameId].toString(), child });
    }
    // Stable, so names that differ only in case keep the order they have in the tree instead of
    // swapping places between rebuilds.
    std::stable_sort (children.begin(), children.end(), [] (const Entry& a, const Entry& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.name.compareIgnoreCase (b.name) < 0;
    });
    // addSubItem takes ownership of the new row. This runs without the lock, since a row that
    // opens as it is added reads its own node and builds its own children.
    for (auto& child : children)
        addSubItem (new FileTreeItem (child.node, callbacks));
}

// True for an empty folder too, so it can be opened and shows its button before any child row
// exists.
bool FileTreeItem::mightContainSubItems()
{
    return isFolder();
}

juce::String FileTreeItem::getUniqueName() const
{
    const juce::ScopedLock l (treeLock());
    const auto name = node[nameId].toString();
    // The view keeps no openness for an item without a name; the server's
    // root has none, and no server name holds a "/".
    return name.isEmpty() && ! node.getParent().isValid() ? juce::String ("/") : name;
}

// The order matters: record a choice made by hand, drop the rows on closing, decide a default
// opening, charge the row budget, and only then build the children.
void FileTreeItem::itemOpennessChanged (bool isNowOpen)
{
    // The root always opens; a folder's openness is its view's rule.
    auto* view = getParentItem() != nullptr ? dynamic_cast<FileTreeComp::FileTreeView*> (getOwnerView()) : nullptr;
    const auto path = view != nullptr ? getPath() : juce::String();
    // Only an explicit change is remembered. Default openness is nobody's choice, and
    // applyingOpenness marks the closing this method does itself further down.
    if (view != nullptr && getOpenness() != Openness::opennessDefault && ! view->applyingOpenness)
        view->opennessByHand[path] = isNowOpen;
    if (! isNowOpen)
    {
        // A closed folder keeps no child items; the next opening makes them afresh from the node.
        clearSubItems();
        return;
    }

    // Counted once, so that the decision to open and the charge to the budget use the same number
    // even if the tree changes in between.
    int rows = 0;
    {
        const juce::ScopedLock l (treeLock());
        rows = node.getNumChildren();
    }
    if (view != nullptr && getOpenness() == Openness::opennessDefault)
    {
        // A folder opening by default: as the user left it, else open while
        // the rebuild's rows allow it.
        const auto byHand = view->opennessByHand.find (path);
        // With 30 rows left, a folder of 30 opens and leaves 0; after that a folder of 1 stays
        // closed while an empty one still opens. A remembered choice ignores the budget but is
        // still charged, which can take it below zero, and then even empty folders stay closed.
        const bool open = byHand != view->opennessByHand.end() ? byHand->second : rows <= view->rowsLeftToOpen;
        if (! open)
        {
            // setOpenness can call this method again with false. The flag keeps that call from
            // being stored as the user's choice, and the setter restores it on leaving the block.
            const juce::ScopedValueSetter<bool> own (view->applyingOpenness, true);
            setOpenness (Openness::opennessClosed);
            return;
        }
    }
    // Looked up anew because view is null for the root, whose rows count too. The charge comes
    // before buildSubItems, as children that open while being added draw on the same budget.
    if (auto* owner = dynamic_cast<FileTreeComp::FileTreeView*> (getOwnerView()))
        owner->rowsLeftToOpen -= rows;
    buildSubItems();
}

// Copies what it needs under the lock and draws afterwards, so painting does not hold up the
// thread that changes the tree.
void FileTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    juce::String name;
    bool folder = false, busy = false;
    float progress = 0.0f;
    {
        const juce::ScopedLock l (treeLock());
        name = node[nameId].toString();
        // The server's root holds everything: it looks like a folder, whatever its type.
        folder = nodeIsFolder (node) || ! node.getParent().isValid();
        const auto state = node[stateId].toString();
        busy = state == "uploading" || state == "downloading" || state == "bouncing";
        // Read through text, so a missing or non-numeric value becomes 0 and draws no bar.
        progress = (float) node[progressId].toString().getDoubleValue();
    }

    if (isSelected())
    {
        g.setColour (juce::Colour (0x4CADD8E6));
        g.fillRect (0, 0, width, height);
    }
    if (busy)
    {
        g.setColour (juce::Colour (0xFF1E90FF).brighter (0.4f).withAlpha ((juce::uint8) 0x8C));
        // Progress is a fraction of the row: 0.5 on a row 200 wide fills 100. The colour is
        // translucent and lies over the selection tint, so both stay visible.
        g.fillRect (0, 0, (int) ((float) width * progress), height);
    }

    // The icon is a square of 65% of the row height, centred: a row 20 high gives a size of 13
    // starting at 3.5.
    const float s = (float) height * 0.65f;
    const float y0 = ((float) height - s) * 0.5f;
    if (folder)
    {
        g.setColour (juce::Colour (0xCCADD8E6));
        // The body leaves the top 22% to the tab, and the tab reaches 2 pixels down into the body
        // so that no gap shows between the rounded shapes.
        g.fillRoundedRectangle (4.0f, y0 + 0.22f * s, s, s - 0.22f * s, 1.5f);
        g.fillRoundedRectangle (4.0f, y0, 0.45f * s, 0.22f * s + 2.0f, 1.5f);
    }
    else
    {
        // A page with its top right corner cut off by 28% of the size; the darker triangle drawn
        // after it is the folded corner.
        juce::Path page;
        page.startNewSubPath (4.0f, y0);
        page.lineTo (4.0f + s - 0.28f * s, y0);
        page.lineTo (4.0f + s, y0 + 0.28f * s);
        page.lineTo (4.0f + s, y0 + s);
        page.lineTo (4.0f, y0 + s);
        page.closeSubPath();
        g.setColour (juce::Colour (0xCCFFFFFF));
        g.fillPath (page);
        juce::Path fold;
        fold.addTriangle (4.0f + s - 0.28f * s, y0, 4.0f + s - 0.28f * s, y0 + 0.28f * s, 4.0f + s, y0 + 0.28f * s);
        g.setColour (juce::Colour (0x40000000));
        g.fillPath (fold);
    }

    // 4 pixels of margin left of the icon and 6 after it, so a 13 pixel icon puts the text at 23.
    // A row narrower than that gets a text width of 0, not a negative one.
    const int textX = (int) (s + 4.0f + 6.0f);
    g.setColour (busy ? juce::Colour (0x99FFFFFF) : juce::Colours::white);
    g.setFont (juce::Font (14.0f));
    g.drawText (name, textX, 0, juce::jmax (0, width - textX), height, juce::Justification::centredLeft, true);
}

void FileTreeItem::paintOpenCloseButton (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour,
                                         bool isMouseOver)
{
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (isMouseOver ? 0xFF : 0xB2)));
    // The inset comes from the width and is used on all sides: an area 20 wide loses 6 on each and
    // leaves 8. The limits at 0 cover areas much flatter than they are wide.
    const float inset = 0.3f * area.getWidth();
    const juce::Rectangle<float> r (area.getX() + inset, area.getY() + inset, juce::jmax (0.0f, area.getWidth() - 2 * inset),
                                    juce::jmax (0.0f, area.getHeight() - 2 * inset));
    juce::Path triangle;
    if (isOpen())
        triangle.addTriangle (r.getX(), r.getY(), r.getRight(), r.getY(), r.getX() + r.getWidth() / 2, r.getBottom());
    else
        triangle.addTriangle (r.getX(), r.getY(), r.getRight(), r.getY() + r.getHeight() / 2, r.getX(), r.getBottom());
    g.fillPath (triangle);
}

// The menu for several files appears only when the clicked row is itself selected. If the
// selection does not qualify, the clicked row gets its own menu.
FileTreeItem::ContextMenu FileTreeItem::createContextMenu()
{
    auto* view = getOwnerView();
    if (view != nullptr && view->getNumSelectedItems() > 1 && isSelected())
    {
        auto multiple = createMultipleMenu();
        if (! multiple.isEmpty())
            return multiple;
    }
    return createSingleMenu();
}

// All or nothing: one unsuitable row returns an empty menu, and createContextMenu falls back to
// the single one. Needs an owner view, which that caller has checked.
FileTreeItem::ContextMenu FileTreeItem::createMultipleMenu()
{
    ContextMenu result;
    auto* view = getOwnerView();
    std::vector<juce::String> paths;
    for (int i = 0; i < view->getNumSelectedItems(); ++i)
    {
        auto* item = dynamic_cast<FileTreeItem*> (view->getSelectedItem (i));
        if (item == nullptr || item->isFolder() || item->isBusy() || item->isInUse())
            return result;
        {
            // The root need not have the folder type, so it can get past the test above; its
            // missing parent gives it away.
            const juce::ScopedLock l (treeLock());
            if (! item->node.getParent().isValid())
                return result;
        }
        paths.push_back (item->getPath());
    }
    const auto n = juce::String ((int) paths.size());
    result.menu.addItem (downloadManyId, "Download " + n + " files");
    result.menu.addItem (deleteManyId, "Delete " + n + " files");
    auto* c = callbacks;
    juce::Component::SafePointer<juce::TreeView> safeView (view);
    // Holds the paths and not the rows, so the choice applies to the files selected when the menu
    // was made, even if the rows are rebuilt meanwhile. Once the view is gone it returns before
    // touching c.
    result.handle = [c, safeView, paths] (int choice) {
        if (safeView == nullptr || c == nullptr)
            return;
        if (choice == downloadManyId && c->onDownloadMany)
            c->onDownloadMany (paths);
        else if (choice == deleteManyId && c->onDeleteMany)
            c->onDeleteMany (paths);
    };
    return result;
}

FileTreeItem::ContextMenu FileTreeItem::createSingleMenu()
{
    ContextMenu result;
    juce::String name, state;
    bool folder = false, hasParent = false;
    {
        const juce::ScopedLock l (treeLock());
        name = node[nameId].toString();
        state = node[stateId].toString();
        folder = nodeIsFolder (node);
        hasParent = node.getParent().isValid();
    }

    // Special names are tested before the state, so these folders offer their one entry even while
    // busy. A downloading or bouncing item returns an empty menu, which is not shown.
    if (name.equalsIgnoreCase ("Bounces"))
        result.menu.addItem (newFolderId, "New Folder");
    else if (name.equalsIgnoreCase ("File Sets"))
        result.menu.addItem (newFileSetId, "Create New File Set");
    else if (state == "uploading")
        result.menu.addItem (cancelId, "Cancel");
    else if (state == "downloading" || state == "bouncing")
        return result;
    else
    {
        // Asked here, after the lock is released, because it runs a callback.
        const bool inUse = isInUse();
        if (folder)
        {
            result.menu.addItem (newFolderId, "New Folder");
            result.menu.addItem (uploadId, "Upload");
        }
        else if (hasParent)
        {
            result.menu.addItem (downloadId, "Download");
            result.menu.addItem (duplicateId, "Duplicate");
        }
        // The root cannot be renamed or deleted. Items in use keep both entries, greyed out.
        if (hasParent)
        {
            result.menu.addItem (renameId, "Rename", ! inUse);
            result.menu.addItem (deleteId, "Delete", ! inUse);
        }
    }

    // The item may be gone when the choice arrives (a rebuild): the choice
    // then works from the node and the callbacks taken now, and a rename,
    // which needs the row, does nothing.
    juce::WeakReference<FileTreeItem> self (this);
    juce::Component::SafePointer<juce::TreeView> safeView (getOwnerView());
    auto keptNode = node;
    auto* c = callbacks;
    // Fixed when the menu is made, so the choice does what the menu offered even if the node is
    // renamed while it is open.
    const bool special = name.equalsIgnoreCase ("Bounces") || name.equalsIgnoreCase ("File Sets");
    result.handle = [self, safeView, keptNode, c, special, name] (int choice) {
        if (choice == 0 || safeView == nullptr)
            return;
        if (auto* item = self.get())
        {
            // A special folder's menu has a single entry, so any choice other than 0 means that
            // entry.
            if (special)
                name.equalsIgnoreCase ("Bounces") ? item->createNewFolder() : item->createNewFileSet();
            else if (choice == cancelId)
            {
                if (item->callbacks != nullptr && item->callbacks->onCancelUpload)
                    item->callbacks->onCancelUpload (item->getPath());
            }
            else
                item->handleMenuResult (choice);
            return;
        }
        if (choice == renameId)
            return;
        // A temporary row around the kept node, so both cases share one implementation. It belongs
        // to no view, which is why the dialog's parent is passed separately.
        FileTreeItem detached (keptNode, c);
        if (special)
            name.equalsIgnoreCase ("Bounces") ? detached.createNewFolder() : detached.createNewFileSet();
        else if (choice == cancelId)
        {
            if (c != nullptr && c->onCancelUpload)
                c->onCancelUpload (detached.getPath());
        }
        else
            detached.handleMenuResult (choice, safeView.getComponent());
    };
    return result;
}

void FileTreeItem::handleMenuResult (int result)
{
    handleMenuResult (result, getOwnerView());
}

// Each choice whose callback is not set does nothing. Cancelling, new file sets and the entries
// for several files are handled by the menus' own handlers and would fall through to default here.
void FileTreeItem::handleMenuResult (int result, juce::Component* dialogParent)
{
    if (callbacks == nullptr)
        return;
    const auto path = getPath();
    auto* c = callbacks;
    switch (result)
    {
        case renameId:
            if (c->onStartRename)
                c->onStartRename (this);
            break;
        case deleteId:
        {
            if (! c->onDelete)
                break;
            // A file is deleted without a question; only a folder, which takes its contents along,
            // asks first.
            if (! isFolder())
            {
                c->onDelete (path);
                break;
            }
            auto shown = node[nameId].toString();
            if (shown.isEmpty())
                shown = path.fromLastOccurrenceOf ("/", false, false);
            // Copied because the row, perhaps a temporary one, may be gone when the answer comes;
            // the lambda uses neither this nor callbacks.
            auto onDelete = c->onDelete;
            showChoice (dialogParent, "Delete Folder",
                        "Are you sure you want to delete " + quoted (shown) + " and all its contents?", "Delete",
                        "Cancel", [onDelete, path] (bool yes) {
                            if (yes)
                                onDelete (path);
                        });
            break;
        }
        case newFolderId: createNewFolder(); break;
        case downloadId:
            if (c->onDownload)
                c->onDownload (path);
            break;
        case duplicateId:
            if (c->onDuplicate)
                c->onDuplicate (path);
            break;
        case uploadId:
            if (c->onUploadInto)
                c->onUploadInto (path);
            break;
        default: break;
    }
}

// Takes the first gap: beside "New Folder" and "New Folder 3" the result is "New Folder 2". The
// caller holds the tree lock.
juce::String FileTreeItem::newFolderName (const juce::ValueTree& folder)
{
    juce::String candidate = "New Folder";
    for (int k = 2; hasChildNamed (folder, candidate); ++k)
        candidate = "New Folder " + juce::String (k);
    return candidate;
}

juce::String FileTreeItem::newFileSetName (const juce::ValueTree& fileSets)
{
    // Needs no end condition, as a folder has finitely many children and some number is free.
    // Unlike new folders, the first set already carries a number, "File Set 1".
    for (int k = 1;; ++k)
        if (const auto candidate = "File Set " + juce::String (k); ! hasChildNamed (fileSets, candidate))
            return candidate;
}

void FileTreeItem::createNewFolder()
{
    createNewFolderNamedBy (newFolderName);
}

void FileTreeItem::createNewFileSet()
{
    createNewFolderNamedBy (newFileSetName);
}

// nameIn reads the node's children and so runs under the lock; the callback runs after it. The
// name is free only as of that moment.
void FileTreeItem::createNewFolderNamedBy (String (*nameIn) (const juce::ValueTree&))
{
    if (callbacks == nullptr || ! callbacks->onNewFolder)
        return;
    String name;
    {
        const juce::ScopedLock l (treeLock());
        name = nameIn (node);
    }
    callbacks->onNewFolder (getPath(), name);
}

void FileTreeItem::itemClicked (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        return;
    auto menu = createContextMenu();
    if (menu.isEmpty())
        return;
    // The menu and its handler are copied by the call, so the local may end here while the menu is
    // still open.
    menu.menu.showMenuAsync (juce::PopupMenu::Options(), menu.handle);
}

void FileTreeItem::itemDoubleClicked (const juce::MouseEvent& e)
{
    doubleClick (e.mods.isAltDown());
}

void FileTreeItem::doubleClick (bool altDown)
{
    if (isFolder() || isBusy() || callbacks == nullptr || ! callbacks->onDoubleClick)
        return;
    callbacks->onDoubleClick (getPath(), altDown);
}

// An empty value tells the tree view not to start a drag. Otherwise the description is the plain
// path, which the drop methods read back.
juce::var FileTreeItem::getDragSourceDescription()
{
    if (isFolder() || isBusy() || isInUse())
        return {};
    return getPath();
}

bool FileTreeItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    const auto source = details.description.toString();
    if (! isFolder() || source.isEmpty())
        return false;
    // The folder that already holds the item refuses it, as the move would change nothing: "Drums"
    // refuses "Drums/kick.wav". The test for "/" is needed because upToLastOccurrenceOf returns
    // the whole text when it finds none, and "kick.wav" would seem to lie in a folder of that
    // name.
    const auto parent = source.containsChar ('/') ? source.upToLastOccurrenceOf ("/", false, false) : juce::String();
    return parent != getPath();
}

// The insert position is ignored, since rows are always sorted by rank and name.
void FileTreeItem::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int)
{
    drop (details.description.toString());
}

// The item keeps its last path part in the new folder, so a child with exactly that name is a
// clash and brings up the question. Without one the move is requested at once.
void FileTreeItem::drop (const juce::String& source)
{
    if (callbacks == nullptr || ! callbacks->onMove)
        return;
    const auto destination = getPath();
    const auto dropped = lastPart (source);
    bool exists = false;
    {
        const juce::ScopedLock l (treeLock());
        exists = hasChildNamed (node, dropped);
    }
    auto onMove = callbacks->onMove;
    if (exists)
        showChoice (getOwnerView(), "Overwrite File", "Do you want to overwrite " + quoted (dropped) + "?", "Overwrite",
                    "Cancel", [onMove, source, destination] (bool yes) {
                        if (yes)
                            onMove (source, destination);
                    });
    else
        onMove (source, destination);
}
