// Large file trees: the merge through a name index per level, cut into
// slices that let other threads take the manager lock, and the busy tests
// that never wait for that lock.
#include "FileStoreTest.h"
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
// identity. A big new folder is copied between slices.
TEST_F (LargeTreeTest, TheIndexedMergeInSlicesMatchesThePlainRule)
{
    for (const std::uint32_t seed : { 1u, 2u, 3u })
    {
        SCOPED_TRACE (seed);
        const auto first = makeTree (6000, seed);
        auto second = makeTree (6000, seed, true);
        // A new folder large enough to be copied outside the lock.
        auto big = makeTree (TreeMerge::inlineCopyNodes * 2, seed + 200);
        juce::ValueTree bigDir ("dir");
        bigDir.setProperty ("name", "Big new folder", nullptr);
        for (int i = 0; i < big.getNumChildren(); ++i)
            bigDir.appendChild (big.getChild (i).createCopy(), nullptr);
        for (int i = 0; i < TreeMerge::inlineCopyNodes; ++i)
            bigDir.appendChild (juce::ValueTree ("file", { { "name", "n" + juce::String (i) + ".wav" } }), nullptr);
        second.appendChild (bigDir, nullptr);

        auto expected = first.createCopy();
        referenceMerge (expected, second);

        auto oneGo = first.createCopy();
        CFSMgr::mergeTree (oneGo, second);
        EXPECT_TRUE (oneGo.isEquivalentTo (expected));

        auto sliced = first.createCopy();
        const auto keptChild = sliced.getChild (0);
        TreeMerge merge (sliced, second);
        int steps = 0, copies = 0;
        while (! merge.step (0.0))
        {
            ++steps;
            if (merge.hasCopyPending())
            {
                merge.copyPending();
                ++copies;
            }
        }
        EXPECT_GT (steps, 100);
        EXPECT_GE (copies, 1);
        EXPECT_TRUE (sliced.isEquivalentTo (expected));
        if (firstNamed (second, keptChild.getProperty ("name")).isValid())
        {
            EXPECT_EQ (firstNamed (sliced, keptChild.getProperty ("name")), keptChild);
        }
    }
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
