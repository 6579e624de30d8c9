/*
 * Checks the server file tree against one sample tree: display order, context menus, drags and
 * drops, renaming, and what survives a rebuild. A TreeFixture holds the component and turns its
 * callbacks into a list of strings, which the tests compare as a whole, so a missing, extra or
 * misplaced call fails. Items are looked up by path and their menus, drops and clicks are called
 * directly. Changes to the underlying ValueTree mark a rebuild or a repaint as pending, and
 * refresh() then carries it out. The last test covers PeakPainter on its own.
 */
#include "CFSMgr.h"
#include "PeakPainter.h"
#include "TreeFixture.h"

#include <gtest/gtest.h>

using namespace rkw::test;

namespace
{
juce::ValueTree sampleTree()
{
    return treeNode ("files", "",
                     { fileNode ("b.wav"), dirNode ("File Sets", { dirNode ("File Set 1"), dirNode ("File Set 3") }),
                       dirNode ("c", { fileNode ("c1.wav") }), fileNode ("a.wav"),
                       dirNode ("Bounces", { dirNode ("Mixes", { dirNode ("bounces") }), fileNode ("mix.wav", "bouncing") }),
                       dirNode ("A", { fileNode ("x.wav"), fileNode ("up.wav", "uploading"), fileNode ("down.wav", "downloading"),
                                       fileNode ("wait.wav", "pending"), dirNode ("New Folder"), dirNode ("New Folder 2") }),
                       dirNode ("B", { fileNode ("x.wav"), dirNode ("New Folder 2") }), dirNode ("D", { fileNode ("X.wav") }),
                       dirNode ("Old Mix", { fileNode ("take.wav") }) });
}

// Goes through the built items, not the ValueTree, so it gives the display order. A folder whose
// items are not built yet gives an empty list.
juce::StringArray childNames (juce::TreeViewItem* item)
{
    juce::StringArray names;
    for (int i = 0; i < item->getNumSubItems(); ++i)
        names.add (item->getSubItem (i)->getUniqueName());
    return names;
}
}

TEST (FileTree, ChildrenShowFoldersFirstThenFilesThenTheSpecialFolders)
{
    TreeFixture f (sampleTree());
    // Sorting ignores case, so "c" falls between "B" and "D". Bounces and File Sets come after the
    // files although they are folders.
    EXPECT_EQ (childNames (f.tree.getRootItem()).joinIntoString (","), "A,B,c,D,Old Mix,a.wav,b.wav,Bounces,File Sets");
    EXPECT_EQ (f.item ("A/x.wav")->getPath(), "A/x.wav");
    EXPECT_EQ (f.item ("")->getPath(), "");
}

TEST (FileTree, EachEntryOffersItsOwnMenu)
{
    TreeFixture f (sampleTree());
    // Names both the file and its folder, since the tree asks about each path as it stands. An
    // entry in use keeps Rename and Delete in its menu, but disabled.
    f.tree.callbacks.isInUse = [] (const juce::String& p) { return p == "B/x.wav" || p == "B"; };
    struct Case
    {
        const char* path;
        const char* menu;
    };
    // The status decides for files: downloading and bouncing offer nothing, uploading can be
    // cancelled, and pending gets the same menu as an idle file. Folders under Bounces get the
    // short menu at any depth, here two levels down.
    const Case cases[] = {
        { "A/down.wav", "" },
        { "Bounces/mix.wav", "" },
        { "A/up.wav", "Cancel" },
        { "A/wait.wav", "Download,Duplicate,Rename,Delete" },
        { "A", "New Folder,Upload,Rename,Delete" },
        { "Bounces", "New Folder" },
        { "Bounces/Mixes/bounces", "New Folder" },
        { "File Sets", "Create New File Set" },
        { "B/x.wav", "Download,Duplicate,Rename (disabled),Delete (disabled)" },
        { "B", "New Folder,Upload,Rename (disabled),Delete (disabled)" },
        // The server's root node is no folder: nothing applies to it.
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (TreeFixture::entries (f.item (c.path)->createContextMenu()).joinIntoString (","), c.menu) << c.path;
}

TEST (FileTree, MenuChoicesCallTheirCallbacks)
{
    TreeFixture f (sampleTree());
    f.choose ("A/up.wav", "Cancel");
    f.choose ("A/x.wav", "Download");
    f.choose ("A/x.wav", "Duplicate");
    f.choose ("A/x.wav", "Delete");
    f.choose ("A", "Upload");
    // New names take the first free number. A has "New Folder" and "New Folder 2", so it gets 3; B
    // has just "New Folder 2", so the plain name is free; File Sets has 1 and 3, so the gap at 2
    // is filled.
    f.choose ("A", "New Folder");
    f.choose ("B", "New Folder");
    f.choose ("Bounces", "New Folder");
    f.choose ("File Sets", "Create New File Set");
    EXPECT_EQ (f.calls.joinIntoString ("|"), "cancel A/up.wav|download A/x.wav|duplicate A/x.wav|delete A/x.wav|upload into A"
                                             "|new A / New Folder 3|new B / New Folder|new Bounces / New Folder"
                                             "|new File Sets / File Set 2");
}

TEST (FileTree, SeveralSelectedIdleFilesShareOneMenu)
{
    TreeFixture f (sampleTree());
    // Clears the selection first, then adds each path to it: the false in setSelected keeps JUCE
    // from deselecting the others.
    auto select = [&] (std::initializer_list<const char*> paths) {
        f.tree.getView().clearSelectedItems();
        for (auto* p : paths)
            f.item (p)->setSelected (true, false);
    };

    select ({ "A/x.wav", "B/x.wav", "D/X.wav" });
    // The menu is opened on the second of the three selected files; whichever of them is clicked,
    // the actions cover the whole selection.
    auto menu = f.item ("B/x.wav")->createContextMenu();
    EXPECT_EQ (TreeFixture::entries (menu).joinIntoString (","), "Download 3 files,Delete 3 files");
    // Ids are looked up by the entry's text, so the test does not depend on their numbers.
    menu.handle (TreeFixture::idOf (menu, "Delete 3 files"));
    menu.handle (TreeFixture::idOf (menu, "Download 3 files"));
    EXPECT_EQ (f.calls.joinIntoString ("|"), "delete many 3|download many 3");

    // A folder among them: the clicked file's own menu.
    select ({ "A/x.wav", "B/x.wav", "D" });
    EXPECT_EQ (TreeFixture::entries (f.item ("A/x.wav")->createContextMenu()).joinIntoString (","),
               "Download,Duplicate,Rename,Delete");
    // A click on an unselected file: its own menu.
    select ({ "A/x.wav", "B/x.wav" });
    EXPECT_EQ (TreeFixture::entries (f.item ("D/X.wav")->createContextMenu()).joinIntoString (","),
               "Download,Duplicate,Rename,Delete");
    // A file in use spoils the group.
    f.tree.callbacks.isInUse = [] (const juce::String& p) { return p == "B/x.wav"; };
    EXPECT_EQ (TreeFixture::entries (f.item ("A/x.wav")->createContextMenu()).joinIntoString (","),
               "Download,Duplicate,Rename,Delete");
}

// The questions' exact texts, and what each answer does.
TEST (FileTree, QuestionsAskWithTheirOwnWordsAndOnlyTheFirstButtonActs)
{
    // One question: how to raise it, the texts it must show, and the one call expected once its
    // first button is pressed.
    struct Case
    {
        std::function<void (TreeFixture&)> ask;
        const char* title;
        const char* message;
        const char* firstButton;
        const char* afterFirst;
    };
    const Case cases[] = {
        { [] (TreeFixture& f) { f.choose ("Old Mix", "Delete"); }, "Delete Folder",
          "Are you sure you want to delete \"Old Mix\" and all its contents?", "Delete", "delete Old Mix" },
        { [] (TreeFixture& f) { f.item ("B")->drop ("A/x.wav"); }, "Overwrite File", "Do you want to overwrite \"x.wav\"?",
          "Overwrite", "move A/x.wav -> B" },
    };
    // The answer is the button's index, so 1 is Cancel and 0 is the acting button. Each answer
    // gets a fresh fixture, so a call from one round cannot show up in the next.
    for (const auto& c : cases)
        for (int answer : { 1, 0 })
        {
            TreeFixture f (sampleTree());
            c.ask (f);
            auto* d = lastDialog();
            // ASSERT and not EXPECT, because the lines below use the pointer.
            ASSERT_NE (d, nullptr) << c.title;
            EXPECT_EQ (d->getTitleLabel().getText(), c.title);
            EXPECT_EQ (d->getMessageLabel().getText(), c.message);
            ASSERT_EQ (d->getButtons().size(), 2u);
            EXPECT_EQ (d->getButtons()[0]->getButtonText(), c.firstButton);
            EXPECT_EQ (d->getButtons()[1]->getButtonText(), "Cancel");
            EXPECT_EQ (d->getBoxBounds().getWidth(), 400);
            EXPECT_EQ (d->getBoxBounds().getHeight(), 160);
            EXPECT_TRUE (f.calls.isEmpty()) << "nothing before the answer";
            answerDialog (answer);
            EXPECT_EQ (f.calls.joinIntoString ("|"), answer == 0 ? c.afterFirst : "") << c.title;
        }
}

TEST (FileTree, DropsMoveOnlyIntoAnotherFolderAndAskBeforeReplacingAName)
{
    TreeFixture f (sampleTree());
    auto interested = [&] (const char* target, const char* source) {
        juce::DragAndDropTarget::SourceDetails details (juce::String (source), nullptr, {});
        return f.item (target)->isInterestedInDragSource (details);
    };
    // A file's own folder refuses it, as the move would change nothing. The same rule refuses
    // a.wav on the root, where it already lies.
    EXPECT_FALSE (interested ("A", "A/x.wav"));
    EXPECT_TRUE (interested ("B", "A/x.wav"));
    EXPECT_FALSE (interested ("", "a.wav"));
    EXPECT_FALSE (interested ("A/x.wav", "B/x.wav")) << "a file is no target";
    EXPECT_TRUE (interested ("A", "a.wav"));

    // X.wav differs from x.wav: no question.
    f.item ("D")->drop ("A/x.wav");
    // The name comparison is case-sensitive: D holds X.wav, so x.wav replaces nothing and the move
    // goes out at once.
    EXPECT_EQ (f.calls.joinIntoString ("|"), "move A/x.wav -> D");
    EXPECT_EQ (lastDialog(), nullptr);

    // Only idle files that are not in use can be dragged.
    f.tree.callbacks.isInUse = [] (const juce::String& p) { return p == "B/x.wav"; };
    // A void description is how an item refuses to be dragged. The file in use, the uploading file
    // and the folder all give one.
    EXPECT_EQ (f.item ("A/x.wav")->getDragSourceDescription().toString(), "A/x.wav");
    EXPECT_TRUE (f.item ("B/x.wav")->getDragSourceDescription().isVoid());
    EXPECT_TRUE (f.item ("A/up.wav")->getDragSourceDescription().isVoid());
    EXPECT_TRUE (f.item ("A")->getDragSourceDescription().isVoid());
}

TEST (FileTree, DoubleClickLoadsIdleFilesOnly)
{
    TreeFixture f (sampleTree());
    f.item ("A/x.wav")->doubleClick (true);
    f.item ("a.wav")->doubleClick (false);
    f.item ("A/up.wav")->doubleClick (false);
    f.item ("A")->doubleClick (false);
    // The flag given to doubleClick arrives as "alt"; the uploading file and the folder add no
    // entry.
    EXPECT_EQ (f.calls.joinIntoString ("|"), "double A/x.wav alt|double a.wav");
}

// The store merges each status into the same tree; the view rebuilds on the
// next refresh and keeps what the user opened, closed and selected.
TEST (FileTree, OpennessSelectionAndIdentitySurviveAStatusMerge)
{
    // Copies of a juce::ValueTree refer to the same data, so merging into root below also changes
    // the tree that the fixture shows.
    auto root = sampleTree();
    TreeFixture f (root);
    f.item ("A")->setOpen (false);
    f.item ("B/x.wav")->setSelected (true, true);
    EXPECT_FALSE (f.tree.isRebuildPending());

    auto remote = sampleTree();
    // B/y.wav is the one difference between the two trees. A new node changes the rows, so a
    // repaint alone would not do.
    rkw::CFSMgr::findNode (remote, "B").appendChild (fileNode ("y.wav"), nullptr);
    rkw::CFSMgr::mergeTree (root, remote);
    EXPECT_TRUE (f.tree.isRebuildPending());
    auto* before = f.tree.getRootItem();
    f.tree.refresh();
    EXPECT_NE (f.tree.getRootItem(), before) << "rebuilt";
    ASSERT_NE (f.item ("B/y.wav"), nullptr);
    EXPECT_FALSE (f.item ("A")->isOpen());
    EXPECT_TRUE (f.item ("B")->isOpen());
    EXPECT_TRUE (f.item ("B/x.wav")->isSelected());
    // The selected node must be the one in root, not an equal one from the remote tree:
    // juce::ValueTree compares by identity.
    EXPECT_EQ (f.tree.getSelectedNode(), rkw::CFSMgr::findNode (root, "B/x.wav"));

    // A progress step only repaints.
    auto progress = sampleTree();
    // y.wav has to be added here as well; then the progress value is the single difference from
    // root, and no rebuild is due.
    rkw::CFSMgr::findNode (progress, "B").appendChild (fileNode ("y.wav"), nullptr);
    rkw::CFSMgr::findNode (progress, "A/up.wav").setProperty ("progress", "0.5", nullptr);
    rkw::CFSMgr::mergeTree (root, progress);
    EXPECT_FALSE (f.tree.isRebuildPending());
    EXPECT_TRUE (f.tree.isRepaintPending());
    before = f.tree.getRootItem();
    f.tree.refresh();
    // With no rebuild pending, refresh() keeps the items, so the root item is the same object as
    // before.
    EXPECT_EQ (f.tree.getRootItem(), before);

    // The scroll position survives a rebuild too.
    f.tree.setSize (300, 120);
    // At a height of 120 the rows no longer fit, which gives the view room to scroll to 60.
    auto* viewport = f.tree.getView().getViewport();
    viewport->setViewPosition (0, 60);
    ASSERT_EQ (viewport->getViewPositionY(), 60);
    rkw::CFSMgr::findNode (root, "D").appendChild (fileNode ("z.wav"), nullptr);
    f.tree.refresh();
    // The view applies the stored position on its next update.
    EXPECT_TRUE (pumpUntil ([&] { return viewport->getViewPositionY() == 60; }, 5000)) << viewport->getViewPositionY();
    EXPECT_NE (f.item ("D/z.wav"), nullptr);

    // The same tree object handed over again: nothing to do.
    f.tree.setTree (root);
    EXPECT_FALSE (f.tree.isRebuildPending());
    // A fresh sampleTree() has equal content but is another object, and identity is what counts:
    // it is rebuilt.
    f.tree.setTree (sampleTree());
    EXPECT_TRUE (f.tree.isRebuildPending());
}

// A tree with more rows than open by default: the folders past them start
// closed and hold no items until opened, then show their children in
// display order; what the user opened and closed survives a rebuild.
TEST (FileTree, FoldersPastTheDefaultRowsBuildTheirItemsOnlyWhenOpened)
{
    // Each folder has 1000 files and "Sub", 1001 rows. All five together exceed the default limit,
    // while the first alone must fit for the checks below to hold.
    constexpr int files = 1000;
    juce::ValueTree root ("files");
    for (int d = 0; d < 5; ++d)
    {
        auto dir = dirNode ("Take " + juce::String (d));
        // Files go in from f999 down to f0 and "Sub" last, so the order checked below can come
        // only from the view's sorting.
        for (int i = files; --i >= 0;)
            dir.appendChild (fileNode ("f" + juce::String (i) + ".wav"), nullptr);
        dir.appendChild (dirNode ("Sub"), nullptr);
        root.appendChild (dir, nullptr);
    }
    ASSERT_GT (5 * (files + 1), FileTreeComp::defaultOpenRows);
    TreeFixture f (root);
    // Counts the items that exist, the root included, by walking down from it. Closed folders that
    // were never opened add just themselves.
    const auto built = [&] {
        std::function<int (juce::TreeViewItem*)> count = [&] (juce::TreeViewItem* at) {
            int n = 1;
            for (int i = 0; i < at->getNumSubItems(); ++i)
                n += count (at->getSubItem (i));
            return n;
        };
        return count (f.tree.getRootItem());
    };
    EXPECT_TRUE (f.item ("Take 0")->isOpen());
    EXPECT_EQ (f.item ("Take 0")->getNumSubItems(), files + 1);
    for (const auto* path : { "Take 1", "Take 2", "Take 3", "Take 4" })
    {
        EXPECT_FALSE (f.item (path)->isOpen()) << path;
        EXPECT_EQ (f.item (path)->getNumSubItems(), 0) << path;
    }
    // The 6 are the root and the five folders, which have items whether open or not. Here that is
    // 6 + 1001 = 1007 items.
    EXPECT_LE (built(), FileTreeComp::defaultOpenRows + 6);

    auto* opened = f.item ("Take 3");
    opened->setOpen (true);
    ASSERT_EQ (opened->getNumSubItems(), files + 1);
    // The names sort as text, not by their numbers: f10 and f100 come before f2.
    EXPECT_EQ (childNames (opened).joinIntoString (",").substring (0, 31), "Sub,f0.wav,f1.wav,f10.wav,f100.");
    // Index 1000 is the last of the 1001 rows, as "Sub" takes index 0.
    EXPECT_EQ (childNames (opened)[files], "f999.wav");

    f.item ("Take 0")->setOpen (false);
    f.tree.rebuildTree();
    EXPECT_FALSE (f.item ("Take 0")->isOpen());
    // Looked up by path again, since the rebuild makes new items and the pointer in opened belongs
    // to the old ones.
    EXPECT_EQ (f.item ("Take 3")->getNumSubItems(), files + 1);
    EXPECT_TRUE (f.item ("Take 3")->isOpen());
    // The rows Take 0 left go to the next folder that opens by default.
    EXPECT_TRUE (f.item ("Take 1")->isOpen());
    // Take 1 uses up the default rows that Take 0 gave back, so none are left for Take 2. Take 3
    // is open because the user opened it.
    EXPECT_FALSE (f.item ("Take 2")->isOpen());
}

TEST (FileTree, RenamesInPlaceAndRefusesWhatIsNotOneName)
{
    struct Case
    {
        const char* path;
        juce::String typed;
        const char* call;   // empty: nothing is sent
    };
    // Typed names are trimmed first, and one without an extension gets the old one: "  mix2  "
    // becomes mix2.wav. A typed extension stays as it is. Unchanged, empty or blank names send
    // nothing, and so do "..", control characters and anything with a "/".
    const Case cases[] = {
        { "Old Mix/take.wav", "mix", "rename Old Mix/take.wav -> mix.wav" },
        { "Old Mix/take.wav", "mix.WAV", "rename Old Mix/take.wav -> mix.WAV" },
        { "Old Mix/take.wav", "  mix2  ", "rename Old Mix/take.wav -> mix2.wav" },
        { "Old Mix/take.wav", "take.wav", "" },
        { "Old Mix/take.wav", "", "" },
        { "Old Mix/take.wav", "   ", "" },
        { "Old Mix", "New Mix", "rename Old Mix -> New Mix" },
        // One segment only: a "/" would make a path of it on the server.
        { "Old Mix/take.wav", "Songs/mix", "" },
        { "Old Mix", "a/b", "" },
        { "Old Mix", "/", "" },
        { "Old Mix", "..", "" },
        { "Old Mix", "bad" + juce::String::charToString (1) + "name", "" },
    };
    for (const auto& c : cases)
    {
        TreeFixture f (sampleTree());
        f.tree.startRename (f.item (c.path));
        ASSERT_TRUE (f.tree.isRenaming());
        f.tree.getRenameEditor()->setText (c.typed, false);
        // Calls the handler that the Return key triggers, so no keyboard focus is needed.
        f.tree.getRenameEditor()->onReturnKey();
        EXPECT_EQ (f.calls.joinIntoString ("|"), c.call) << c.typed;
        // A second Return after the first commit does nothing.
        f.tree.getRenameEditor()->onReturnKey();
        // The count catches a second commit; the editor still exists after the first one, so
        // another Return can reach it.
        EXPECT_EQ (f.calls.size(), juce::String (c.call).isEmpty() ? 0 : 1);
    }

    // A file without an extension keeps the typed name as it is.
    TreeFixture g (treeNode ("files", "", { dirNode ("D", { fileNode ("noext") }) }));
    g.tree.startRename (g.item ("D/noext"));
    g.tree.getRenameEditor()->setText ("other", false);
    g.tree.commitRename();
    EXPECT_EQ (g.calls.joinIntoString ("|"), "rename D/noext -> other");
}

TEST (FileTree, AMenuRenameOpensTheEditorAndARebuildClosesItWithoutRenaming)
{
    TreeFixture f (sampleTree());
    f.choose ("Old Mix/take.wav", "Rename");
    ASSERT_TRUE (f.tree.isRenaming());
    EXPECT_EQ (f.tree.getRenameEditor()->getText(), "take.wav");
    // Text that differs from the old name makes the check meaningful: had the rebuild committed
    // it, a rename would be in the list.
    f.tree.getRenameEditor()->setText ("other", false);
    f.tree.rebuildTree();
    EXPECT_FALSE (f.tree.isRenaming());
    EXPECT_TRUE (f.calls.isEmpty());
}

TEST (FileTree, APressOutsideTheEditorCommitsOnceAndOneInsideDoesNot)
{
    TreeFixture f (sampleTree());
    f.tree.startRename (f.item ("Old Mix"));
    auto* editor = f.tree.getRenameEditor();
    editor->setText ("Fresh", false);
    // Both presses carry the same coordinates, so the component they land on is all that tells
    // inside from outside.
    const auto at = juce::Point<float> (2.0f, 2.0f);
    auto press = [&] (juce::Component& c) {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c,
                                 &c, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
    };
    f.tree.mouseDown (press (*editor));
    EXPECT_TRUE (f.calls.isEmpty());
    f.tree.mouseDown (press (f.top));
    f.tree.mouseDown (press (f.top));
    EXPECT_EQ (f.calls.joinIntoString ("|"), "rename Old Mix -> Fresh");
    // The editor is not gone at once after the commit; messages have to be pumped before it
    // closes. The second outside press above falls into that gap.
    ASSERT_TRUE (pumpUntilClosed (f.tree));
    EXPECT_FALSE (f.tree.isRenaming());
}

TEST (FileTree, DesktopDropsUploadWavAndAifIntoTheFolderUnderTheDrop)
{
    TreeFixture f (sampleTree());
    auto& view = f.tree.getView();
    // The extension check ignores case and takes .wav and .aif, but not .aiff. One usable file is
    // enough to accept the drag; the others are left out when it is dropped.
    const juce::StringArray files { "/tmp/a.WAV", "/tmp/b.aif", "/tmp/c.aiff", "/tmp/d.mp3" };
    EXPECT_TRUE (view.isInterestedInFileDrag (files));
    EXPECT_FALSE (view.isInterestedInFileDrag ({ "/tmp/c.aiff", "/tmp/d.mp3" }));

    // Five pixels below the row's top edge is inside the row.
    const int folderY = f.item ("B")->getItemPosition (false).getY() + 5;
    view.filesDropped (files, 10, folderY);
    EXPECT_EQ (f.calls.joinIntoString ("|"), "upload /tmp/a.WAV -> B|upload /tmp/b.aif -> B");

    f.calls.clear();
    view.filesDropped ({ "/tmp/e.wav" }, 10, f.item ("D/X.wav")->getItemPosition (false).getY() + 5);
    view.filesDropped ({ "/tmp/f.wav" }, 10, f.item ("a.wav")->getItemPosition (false).getY() + 5);
    view.filesDropped ({ "/tmp/g.wav" }, 10, 590);
    // A drop on a file goes to the folder holding it: D for D/X.wav, the root (an empty path) for
    // a.wav. The drop at y 590 goes to the root too.
    EXPECT_EQ (f.calls.joinIntoString ("|"), "upload /tmp/e.wav -> D|upload /tmp/f.wav -> |upload /tmp/g.wav -> ");
}

TEST (FileTree, PeaksDrawOneColumnPerStepOverTheirShareOfTheWidth)
{
    juce::Image image (juce::Image::ARGB, 200, 40, true);
    {
        juce::Graphics g (image);
        // A share of 0.5 of 200 pixels leaves 100 columns. The single minimum and maximum pair
        // must be stretched over all of them.
        PeakPainter::drawPeaks (g, { 0, 0, 200, 40 }, { { -0.5f, 0.5f } }, juce::Colours::red, 0.5f);
    }
    int columns = 0, first = -1;
    for (int x = 0; x < 200; ++x)
        if (image.getPixelAt (x, 20).getAlpha() > 0)
        {
            ++columns;
            first = first < 0 ? x : first;
        }
    EXPECT_EQ (first, 0);
    EXPECT_EQ (columns, 100);
    // 0xE6 is 230 of 255, about 0.9: the painter lowers the alpha of the opaque red it is given.
    EXPECT_EQ (image.getPixelAt (10, 20).getAlpha(), 0xE6);
    EXPECT_EQ (image.getPixelAt (10, 5).getAlpha(), 0) << "above the maximum";
}
