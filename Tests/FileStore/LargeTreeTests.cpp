// Large file trees: the merge through a name index per level on a private
// twin, the changes it made made again to the live tree in slices that let
// other threads take the manager lock, and the busy tests that never wait
// for that lock.
#include "FileStoreTest.h"
#include "TreeCopy.h"
#include "TreeEdits.h"
#include "TreeMerge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace rkw;
using namespace rkw::test;

namespace
{
class LargeTreeTest : public FileStoreTest
{
};

// The merge rule written plainly, with a linear search per child: the
// reference the indexed and sliced merge must agree with.
juce::ValueTree firstNamed (const juce::ValueTree& parent, const juce::var& name)
{
    for (int i = 0; i < parent.getNumChildren(); ++i)
        if (parent.getChild (i).getProperty ("name") == name)
            return parent.getChild (i);
    return {};
}

void referenceMerge (juce::ValueTree local, const juce::ValueTree& remote)
{
    for (int i = 0; i < remote.getNumProperties(); ++i)
        local.setProperty (remote.getPropertyName (i), remote.getProperty (remote.getPropertyName (i)), nullptr);
    for (int i = local.getNumProperties(); --i >= 0;)
        if (! remote.hasProperty (local.getPropertyName (i)))
            local.removeProperty (local.getPropertyName (i), nullptr);
    for (int i = local.getNumChildren(); --i >= 0;)
        if (! firstNamed (remote, local.getChild (i).getProperty ("name")).isValid())
            local.removeChild (i, nullptr);
    for (int i = 0; i < remote.getNumChildren(); ++i)
    {
        const auto theirs = remote.getChild (i);
        if (auto ours = firstNamed (local, theirs.getProperty ("name")); ours.isValid())
            referenceMerge (ours, theirs);
        else
            local.appendChild (theirs.createCopy(), nullptr);
    }
}

// A tree of folders and files whose names, sizes and states vary with the
// seed; some names repeat inside a folder. A variant is the same tree as the
// server shows it later: one file in ten gone, one in five new, other sizes,
// some folders renamed.
juce::ValueTree makeTree (int files, std::uint32_t seed, bool variant = false)
{
    std::mt19937 rng (seed);
    juce::ValueTree root ("tree");
    root.setProperty ("total", (int) (rng() % 100) + (variant ? 1 : 0), nullptr);
    std::vector<juce::ValueTree> folders { root };
    for (int i = 0; i < files / 50 + 1; ++i)
    {
        juce::ValueTree dir ("dir");
        const auto number = (int) (rng() % (juce::uint32) (files / 40 + 2));
        dir.setProperty ("name", (variant && i % 17 == 5 ? "Renamed " : "Folder ") + juce::String (number), nullptr);
        folders[rng() % folders.size()].appendChild (dir, nullptr);
        folders.push_back (dir);
    }
    for (int i = 0; i < files; ++i)
    {
        juce::ValueTree file ("file");
        const auto number = (int) (rng() % (juce::uint32) (files + files / 10));
        const auto size = (int) (rng() % 4);
        const bool uploading = rng() % 7 == 0;
        const auto where = rng() % folders.size();
        if (variant && i % 10 == 3)
            continue;
        file.setProperty ("name", (variant && i % 5 == 1 ? "new " : "take ") + juce::String (number) + ".wav", nullptr);
        file.setProperty ("size", variant && i % 3 == 0 ? size + 10 : size, nullptr);
        if (uploading != (variant && i % 11 == 0))
            file.setProperty ("state", "uploading", nullptr);
        folders[where].appendChild (file, nullptr);
    }
    return root;
}
}

// The indexed merge, in one go and in slices as small as they come, leaves
// the tree the plain rule leaves; nodes present before and after keep their
// identity. The changes it keeps, made again in the smallest slices to a
// twin copied in the smallest slices, leave the twin the same.
TEST_F (LargeTreeTest, TheIndexedMergeAndItsChangesMadeAgainMatchThePlainRule)
{
    for (const std::uint32_t seed : { 1u, 2u, 3u })
    {
        SCOPED_TRACE (seed);
        const auto first = makeTree (6000, seed);
        auto second = makeTree (6000, seed, true);
        juce::ValueTree bigDir ("dir");
        bigDir.setProperty ("name", "Big new folder", nullptr);
        bigDir.appendChild (makeTree (600, seed + 200), nullptr);
        second.appendChild (bigDir, nullptr);

        auto expected = first.createCopy();
        referenceMerge (expected, second);

        auto oneGo = first.createCopy();
        CFSMgr::mergeTree (oneGo, second);
        EXPECT_TRUE (oneGo.isEquivalentTo (expected));

        auto sliced = first.createCopy();
        const auto keptChild = sliced.getChild (0);
        TreeMerge merge (sliced, second);
        int steps = 0;
        while (! merge.step (0.0))
            ++steps;
        EXPECT_GT (steps, 100);
        EXPECT_TRUE (sliced.isEquivalentTo (expected));
        if (firstNamed (second, keptChild.getProperty ("name")).isValid())
        {
            EXPECT_EQ (firstNamed (sliced, keptChild.getProperty ("name")), keptChild);
        }

        // The twin route: copy, merge with the changes kept, make them again.
        auto live = first.createCopy();
        const auto liveKept = live.getChild (0);
        TreeCopy copy (live);
        int copySteps = 0;
        while (! copy.step (0.0))
            ++copySteps;
        EXPECT_GT (copySteps, 10);
        auto twin = copy.result();
        ASSERT_TRUE (twin.isEquivalentTo (live));
        EXPECT_NE (twin.getChild (0), liveKept);
        TreeEdits edits;
        TreeMerge::mergeAll (twin, second, &edits);
        EXPECT_TRUE (twin.isEquivalentTo (expected));
        int applySteps = 0;
        for (;;)
        {
            const auto progress = edits.apply (live, 0.0);
            ASSERT_NE (progress, TreeEdits::Progress::mismatch);
            if (progress == TreeEdits::Progress::finished)
                break;
            ++applySteps;
        }
        EXPECT_GT (applySteps, 10);
        EXPECT_TRUE (live.isEquivalentTo (expected));
        if (firstNamed (second, liveKept.getProperty ("name")).isValid())
        {
            EXPECT_EQ (firstNamed (live, liveKept.getProperty ("name")), liveKept);
        }
    }
}

// The changes kept are what differs and no more: one per changed property,
// removed child and new child, so the work under the lock follows the
// difference, not the size of the tree.
TEST_F (LargeTreeTest, TheChangesKeptAreOnlyWhatDiffers)
{
    juce::ValueTree before ("tree");
    for (int i = 0; i < 2000; ++i)
        before.appendChild (juce::ValueTree ("file", { { "name", "f" + juce::String (i) + ".wav" }, { "size", 1 } }), nullptr);
    auto after = before.createCopy();
    after.getChild (10).setProperty ("size", 2, nullptr);
    after.getChild (20).removeProperty ("size", nullptr);
    after.removeChild (30, nullptr);
    after.appendChild (juce::ValueTree ("file", { { "name", "new.wav" } }), nullptr);

    auto twin = before.createCopy();
    TreeEdits edits;
    TreeMerge::mergeAll (twin, after, &edits);
    EXPECT_EQ (edits.size(), 4u);
    ASSERT_EQ (edits.apply (before, 1000.0), TreeEdits::Progress::finished);
    EXPECT_TRUE (before.isEquivalentTo (after));

    // Merged again with what it already holds, nothing is kept to do.
    TreeEdits none;
    TreeMerge::mergeAll (twin, after, &none);
    EXPECT_TRUE (none.empty()) << none.size() << " changes kept for a tree that holds what it received";

    // Made to a tree that is no twin, they stop rather than change the wrong node.
    juce::ValueTree other ("tree");
    TreeEdits again;
    auto twin2 = after.createCopy();
    auto changed = after.createCopy();
    changed.getChild (1500).setProperty ("size", 9, nullptr);
    TreeMerge::mergeAll (twin2, changed, &again);
    EXPECT_EQ (again.apply (other, 1000.0), TreeEdits::Progress::mismatch);
}

// Whatever changes the live tree between two statuses (a rename, a new
// folder, a delete, a move, a transfer's mark, a property from the server,
// a reset) leaves the merge's twin stale: the next status still leaves what
// the plain rule makes of the changed tree.
TEST_F (LargeTreeTest, ChangesBetweenStatusesNeverStaleTheNextMerge)
{
    const auto xmlOf = [] (int size, const char* extra) {
        std::string xml = "<tree>";
        for (int d = 0; d < 3; ++d)
        {
            xml += "<dir name=\"D" + std::to_string (d) + "\">";
            for (int i = 0; i < 150; ++i)
                xml += "<file name=\"f" + std::to_string (i) + ".wav\" size=\"" + std::to_string (size + i % 3) + "\"/>";
            xml += "</dir>";
        }
        return xml + extra + "</tree>";
    };
    struct Case
    {
        const char* what;
        std::function<void (CFSMgr&)> change;
    };
    const std::vector<Case> cases {
        { "nothing", [] (CFSMgr&) {} },
        { "rename", [] (CFSMgr& m) { m.renameEntity ("D1/f5.wav", "zz.wav"); } },
        { "new folder", [] (CFSMgr& m) { m.newFolder ("D0", "Fresh"); } },
        { "delete", [] (CFSMgr& m) { m.deleteEntity ("D0/f1.wav"); } },
        { "move", [] (CFSMgr& m) { m.moveEntity ("D2/f7.wav", "D0"); } },
        { "download mark", [] (CFSMgr& m) { m.queueDownload ("D1/f9.wav"); } },
        { "server property", [] (CFSMgr& m) { m.handleMessage (fileProperty ("D2/f3.wav", "progress", "0.5")); } },
        { "reset", [] (CFSMgr& m) { m.reset(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        manager->reset();
        status (xmlOf (1, ""));
        status (xmlOf (2, "<file name=\"top.wav\"/>"));
        c.change (*manager);
        const auto last = juce::ValueTree::fromXml (xmlOf (3, "<dir name=\"Later\"/>"));
        juce::ValueTree expected;
        {
            const juce::ScopedLock l (manager->getLock());
            if (manager->getTree().isValid())
            {
                expected = manager->getTree().createCopy();
                referenceMerge (expected, last);
            }
            else
                expected = last;
        }
        status (last.toXmlString().toStdString());
        const juce::ScopedLock l (manager->getLock());
        EXPECT_TRUE (manager->getTree().isEquivalentTo (expected)) << manager->getTree().toXmlString().substring (0, 400);
    }
}

// Requests from another thread reshape the live tree while statuses merge
// in slices; once they stop, the next status leaves what the plain rule
// makes of the tree they left.
TEST_F (LargeTreeTest, RequestsWhileStatusesMergeLeaveTheServersTree)
{
    const auto xmlOf = [] (int round) {
        std::string xml = "<tree>";
        for (int d = 0; d < 4; ++d)
        {
            xml += "<dir name=\"D" + std::to_string (d) + "\">";
            for (int i = 0; i < 500; ++i)
                if ((i + round) % 50 != 0)
                    xml += "<file name=\"f" + std::to_string (i) + ".wav\" size=\"" + std::to_string (round) + "\"/>";
            xml += "</dir>";
        }
        return xml + "</tree>";
    };
    status (xmlOf (0));
    std::atomic<bool> stop { false };
    std::thread requests ([&] {
        for (int i = 0; ! stop.load() && i < 1000; ++i)
        {
            const auto folder = "D" + juce::String (i % 4);
            manager->renameEntity (folder + "/f" + juce::String (i % 500) + ".wav", "r" + juce::String (i) + ".wav");
            if (i % 7 == 0)
                manager->deleteEntity (folder + "/f" + juce::String ((i * 13) % 500) + ".wav");
            if (i % 11 == 0)
                manager->moveEntity (folder + "/f" + juce::String ((i * 17) % 500) + ".wav", "D" + juce::String ((i + 1) % 4));
            std::this_thread::yield();
        }
    });
    for (int round = 1; round <= 4; ++round)
        status (xmlOf (round));
    stop = true;
    requests.join();
    const auto last = xmlOf (5);
    juce::ValueTree expected;
    {
        const juce::ScopedLock l (manager->getLock());
        expected = manager->getTree().createCopy();
    }
    referenceMerge (expected, juce::ValueTree::fromXml (last));
    status (last);
    const juce::ScopedLock l (manager->getLock());
    EXPECT_TRUE (manager->getTree().isEquivalentTo (expected));
}

// While a status of many files merges on the session's thread, another
// thread takes the manager lock between the slices; afterwards the tree is
// the server's.
TEST_F (LargeTreeTest, AStatusOfManyFilesLetsOtherThreadsTakeTheLockWhileItMerges)
{
    constexpr int files = 50000;
    std::string xml = "<tree>";
    for (int i = 0; i < files; ++i)
        xml += "<file name=\"f" + std::to_string (i) + ".wav\" size=\"1\"/>";
    status (xml + "</tree>");
    ASSERT_EQ (manager->getTree().getNumChildren(), files);

    // Every size changes, and a file appears at the end.
    std::string second = "<tree>";
    for (int i = 0; i < files; ++i)
        second += "<file name=\"f" + std::to_string (i) + ".wav\" size=\"2\"/>";
    second += "<file name=\"last.wav\" size=\"2\"/></tree>";

    // A reader that finds the first file merged and the last one not yet
    // has taken the lock in the middle of the merge.
    std::atomic<bool> merging { false }, done { false };
    std::atomic<int> takenWhileMerging { 0 };
    std::thread reader ([&] {
        while (! done.load())
        {
            const juce::ScopedLock l (manager->getLock());
            const auto tree = manager->getTree();
            if (merging.load() && (int) tree.getChild (0).getProperty ("size") == 2
                && (int) tree.getChild (files - 1).getProperty ("size") == 1)
                ++takenWhileMerging;
        }
    });
    std::thread session ([&] {
        merging = true;
        status (second);
        merging = false;
    });
    session.join();
    done = true;
    reader.join();

    EXPECT_GT (takenWhileMerging.load(), 0);
    const auto tree = manager->getTree();
    ASSERT_EQ (tree.getNumChildren(), files + 1);
    EXPECT_EQ ((int) tree.getChild (files / 2).getProperty ("size"), 2);
    EXPECT_EQ (tree.getChild (files).getProperty ("name").toString(), "last.wav");
}

// The busy tests read atomics: a thread holding the manager lock for as
// long as it likes never holds up the audio thread's call of them.
TEST_F (LargeTreeTest, TheBusyTestsNeverWaitForTheManagerLock)
{
    status (R"(<tree><dir name="Bounces"><file name="x.wav" state="bouncing"/></dir></tree>)");
    std::atomic<bool> holding { false }, release { false };
    std::thread holder ([&] {
        const juce::ScopedLock l (manager->getLock());
        holding = true;
        while (! release.load())
            std::this_thread::yield();
    });
    while (! holding.load())
        std::this_thread::yield();

    std::atomic<bool> answered { false };
    std::atomic<bool> bouncing { false };
    std::thread audio ([&] {
        bouncing = manager->isBouncing();
        manager->hasPendingUploads();
        manager->hasPendingDownloads();
        answered = true;
    });
    const bool inTime = waitUntil ([&] { return answered.load(); }, 5000);
    release = true;
    holder.join();
    audio.join();
    EXPECT_TRUE (inTime) << "a busy test waited for the manager lock";
    EXPECT_TRUE (bouncing.load());
}

// A status is read and merged on the store's own thread: the file messages
// handed in meanwhile wait behind it and are handled after it in order, a
// later status included; a reset drops a status still in hand with what
// waits behind it. The test holds the manager lock to keep a status in hand.
TEST_F (LargeTreeTest, FileMessagesBehindAStatusWaitForItInOrderAndAResetDropsThem)
{
    status (R"(<tree><file name="a.wav"/></tree>)");
    {
        const juce::ScopedLock held (manager->getLock());
        manager->handleMessage (statusMessage (R"(<tree><file name="a.wav"/><file name="new.wav"/></tree>)"));
        manager->handleMessage (fileProperty ("new.wav", "size", "5"));
        manager->handleMessage (statusMessage (R"(<tree><file name="new.wav" size="9"/><file name="other.wav"/></tree>)"));
        manager->handleMessage (fileProperty ("other.wav", "state", "uploading"));
        EXPECT_TRUE (manager->isMergingStatus());
        EXPECT_FALSE (manager->getNode ("new.wav").isValid()) << "merged while the lock was held";
    }
    ASSERT_TRUE (waitUntil ([&] { return ! manager->isMergingStatus(); }, 20000));
    EXPECT_FALSE (manager->getNode ("a.wav").isValid());
    // The second status came after the first property, the second property after it.
    EXPECT_EQ ((int) manager->getNode ("new.wav").getProperty ("size"), 9);
    EXPECT_EQ (manager->getTotalSize(), 9);
    EXPECT_EQ (manager->getNode ("other.wav").getProperty ("state").toString(), "uploading");

    {
        const juce::ScopedLock held (manager->getLock());
        manager->handleMessage (statusMessage (R"(<tree><file name="late.wav"/></tree>)"));
        manager->handleMessage (fileProperty ("new.wav", "progress", "0.75"));
        manager->reset();
    }
    ASSERT_TRUE (waitUntil ([&] { return ! manager->isMergingStatus(); }, 20000));
    EXPECT_FALSE (manager->getTree().isValid()) << "a status from before the reset was merged";
    status (R"(<tree><file name="a.wav"/></tree>)");
    EXPECT_TRUE (manager->getNode ("a.wav").isValid());
    EXPECT_EQ (manager->getTotalSize(), 0);
}
