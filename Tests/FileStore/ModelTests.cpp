/*
 * Feeds a file store manager tree statuses, property changes and peak data as messages from the
 * server, and checks the local model it builds from them. A status carries a tree as XML and is
 * merged into the nodes already there, so handles taken before a status keep showing the current
 * values. The merge and bouncing tables reset the manager before each row, while the last test
 * runs its rows as one sequence in which each starts from what the previous left. Broadcasts
 * arrive through the message loop, so a test has to pump it before it can count them.
 */
#include "FileStoreTest.h"
#include "MessagePump.h"
#include "TransferTestSupport.h"
#include "TreeTotals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace rkw;
using namespace rkw::test;

namespace
{
// Holds a filled folder with another nested in it, an empty folder and two root files, so that
// merges can be checked at several depths and for the order of the children.
const std::string baseTree = R"(<tree total="1">
  <dir name="Bounces"><file name="Mix.wav" size="100" created_at="5"/><dir name="Old"><file name="Take.wav" size="7"/></dir></dir>
  <dir name="File Sets"/>
  <file name="a.wav" size="10"/>
  <file name="b.wav" size="20"/>
</tree>)";

class ModelTest : public FileStoreTest
{
};

// Counts tree updates only and passes over other action texts. JUCE delivers actions
// asynchronously, so the count moves only while messages are pumped.
struct Broadcasts : juce::ActionListener
{
    void actionListenerCallback (const juce::String& text) override
    {
        if (text == CFSMgr::fileTreeUpdatedMessage)
            ++count;
    }
    int count = 0;
};

// Keeps the order of the children, which the tests compare. An invalid node has no children and
// gives an empty array.
juce::StringArray childNames (const juce::ValueTree& node)
{
    juce::StringArray names;
    for (int i = 0; i < node.getNumChildren(); ++i)
        names.add (node.getChild (i).getProperty ("name").toString());
    return names;
}
}

TEST_F (ModelTest, IdenticalStatusChangesNothingButIsStillBroadcast)
{
    Broadcasts broadcasts;
    manager->addActionListener (&broadcasts);

    status (baseTree);
    const auto root = manager->getTree();
    ASSERT_TRUE (root.isValid());
    // Attached after the first status, so that only changes made by the second one are counted.
    TreeChanges changes (root);

    status (baseTree);
    EXPECT_EQ (changes.count.load(), 0);
    // One broadcast for each status makes two, although the second left the tree untouched. The
    // listener lives on the stack and has to be removed before the test returns.
    EXPECT_TRUE (pumpUntil ([&] { return broadcasts.count == 2; }, 5000));
    manager->removeActionListener (&broadcasts);
}

TEST_F (ModelTest, NodesKeepTheirIdentityAcrossStatuses)
{
    status (baseTree);
    const auto root = manager->getTree();
    const auto mix = manager->getNode ("Bounces/Mix.wav");
    const auto old = manager->getNode ("Bounces/Old");
    ASSERT_TRUE (mix.isValid());

    // Sizes change, a.wav is renamed on the server, a new folder appears.
    status (R"(<tree total="1">
      <dir name="Bounces"><file name="Mix.wav" size="101" created_at="5"/><dir name="Old"><file name="Take.wav" size="7"/></dir></dir>
      <dir name="File Sets"/><file name="renamed.wav" size="10"/><file name="b.wav" size="20"/><dir name="New"/></tree>)");
    // Only Mix.wav differs from the status before, 101 becoming 102, so the renamed entry and the
    // new folder must also survive being merged a second time.
    status (R"(<tree total="1">
      <dir name="Bounces"><file name="Mix.wav" size="102" created_at="5"/><dir name="Old"><file name="Take.wav" size="7"/></dir></dir>
      <dir name="File Sets"/><file name="renamed.wav" size="10"/><file name="b.wav" size="20"/><dir name="New"/></tree>)");

    // ValueTree's == asks whether two handles share one node, not whether their contents match, so
    // a rebuilt tree with equal contents would fail here.
    EXPECT_EQ (manager->getTree(), root);
    EXPECT_EQ (manager->getNode ("Bounces/Mix.wav"), mix);
    EXPECT_EQ (manager->getNode ("Bounces/Old"), old);
    // The handle was taken when the size was 100 and reads 102 now, so both merges wrote into the
    // node itself.
    EXPECT_EQ ((int) mix.getProperty ("size"), 102);
    // The renamed entry goes; its new name is appended after the existing children.
    EXPECT_EQ (childNames (root).joinIntoString (","), "Bounces,File Sets,b.wav,renamed.wav,New");
}

TEST_F (ModelTest, MergeCases)
{
    // Each row merges baseTree, runs before, merges second, and then checks through the root
    // handle taken ahead of the second merge.
    struct Case
    {
        const char* what;
        std::string second;
        // May be empty. Calling an empty std::function throws, which is why the loop tests it
        // first.
        std::function<void (CFSMgr&)> before;
        std::function<void (const juce::ValueTree& root)> check;
    };
    const std::vector<Case> cases {
        { "a client mark the server does not carry is removed",
          baseTree,
          [] (CFSMgr& m) { m.getNode ("a.wav").setProperty ("state", "pending", nullptr); },
          [] (const juce::ValueTree& root) { EXPECT_FALSE (CFSMgr::findNode (root, "a.wav").hasProperty ("state")); } },
        { "the root's properties become exactly the received ones, its type stays",
          R"(<other fresh="2"><file name="a.wav" size="10"/></other>)",
          {},
          [] (const juce::ValueTree& root) {
              EXPECT_EQ (root.getType().toString(), "tree");
              // The received root has no total, so the local total="1" goes and fresh alone is
              // left.
              EXPECT_EQ (root.getNumProperties(), 1);
              EXPECT_EQ (root.getProperty ("fresh").toString(), "2");
              // Bounces, File Sets and b.wav are not in the second status and are removed. Of the
              // four children a.wav remains.
              EXPECT_EQ (root.getNumChildren(), 1);
          } },
        { "an empty status empties the tree but keeps the root",
          "",
          {},
          [] (const juce::ValueTree& root) {
              EXPECT_TRUE (root.isValid());
              EXPECT_EQ (root.getNumChildren(), 0);
              EXPECT_EQ (root.getNumProperties(), 0);
          } },
        { "a status that is not XML merges as an empty tree",
          "<tree><file name=",
          {},
          [] (const juce::ValueTree& root) { EXPECT_EQ (root.getNumChildren(), 0); } },
        { "a node that changes type keeps its local type",
          R"(<tree total="1"><file name="Bounces"/></tree>)",
          {},
          [] (const juce::ValueTree& root) {
              // Entries are matched by name, so the received file meets the local folder. The node
              // stays a dir, but it takes over the received children, of which there are none, and
              // so Mix.wav is gone.
              EXPECT_EQ (CFSMgr::findNode (root, "Bounces").getType().toString(), "dir");
              EXPECT_FALSE (CFSMgr::findNode (root, "Bounces/Mix.wav").isValid());
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Drops the tree of the previous row. The root must therefore be fetched after the next
        // status and not once before the loop.
        manager->reset();
        status (baseTree);
        const auto root = manager->getTree();
        if (c.before)
            c.before (*manager);
        status (c.second);
        // Holds for the empty and the unreadable status too: they clear the root but do not
        // replace it.
        EXPECT_EQ (manager->getTree(), root);
        c.check (root);
    }
}

TEST_F (ModelTest, AStatusThatIsNotXmlBeforeAnyTreeLeavesNoTree)
{
    // With a tree present, unreadable text empties it, as a row of MergeCases shows. With none
    // present, no empty root is created, and a later good status still works.
    status ("not xml");
    EXPECT_FALSE (manager->getTree().isValid());
    status (baseTree);
    EXPECT_TRUE (manager->getTree().isValid());
}

TEST_F (ModelTest, PathLookup)
{
    status (baseTree);
    // Paths match exactly: case counts, and a leading, trailing or doubled slash finds nothing. A
    // name is looked for only in the folder given, so Take.wav is not found directly below
    // Bounces.
    const struct
    {
        const char* path;
        const char* expectedName;   // nullptr: not found
    } cases[] = {
        { "Bounces/Mix.wav", "Mix.wav" },
        { "bounces/Mix.wav", nullptr },
        { "/Bounces/Mix.wav", nullptr },
        { "Bounces/Mix.wav/", nullptr },
        { "Bounces//Mix.wav", nullptr },
        { "Bounces/Old/Take.wav", "Take.wav" },
        { "Bounces/Take.wav", nullptr },
        { "a.wav", "a.wav" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        const auto node = manager->getNode (c.path);
        if (c.expectedName == nullptr)
            EXPECT_FALSE (node.isValid());
        else
            EXPECT_EQ (node.getProperty ("name").toString(), c.expectedName);
    }
    // The empty path stands for the root itself.
    EXPECT_EQ (manager->getNode (""), manager->getTree());
}

TEST_F (ModelTest, PeaksArePointMajorWithMinimumFirst)
{
    auto e = makeEnvelope (Id::AUDIO_FILE_PEAKS);
    auto* body = e->mutable_audio_file_peaks();
    // No status was sent, so there is no tree at all: peak data is kept by path and needs no node.
    body->set_file_name ("not/in/the/tree.wav");
    body->set_num_points (3);
    body->set_num_channels (2);
    // Three points of two channels with two values each make 12 values.
    for (int v = 1; v <= 12; ++v)
        body->add_peaks ((float) v);
    manager->handleMessage (e);

    const auto peaks = manager->getPeaks ("not/in/the/tree.wav");
    // These two stop the test before the loops below could index past what was stored.
    ASSERT_EQ (peaks.getNumChannels(), 2);
    ASSERT_EQ (peaks.getNumPoints(), 3);
    // Indexed by channel, point, then minimum and maximum. The values for channel c at point p
    // start at offset (p * 2 + c) * 2: for channel 1 at point 2 that is 10, which holds 11 and 12.
    const float expected[2][3][2] = { { { 1, 2 }, { 5, 6 }, { 9, 10 } }, { { 3, 4 }, { 7, 8 }, { 11, 12 } } };
    for (int c = 0; c < 2; ++c)
        for (int p = 0; p < 3; ++p)
        {
            EXPECT_EQ (peaks.channels[(size_t) c][(size_t) p].min, expected[c][p][0]);
            EXPECT_EQ (peaks.channels[(size_t) c][(size_t) p].max, expected[c][p][1]);
        }

    EXPECT_EQ (manager->getPeaks ("other.wav").getNumChannels(), 0);
}

TEST_F (ModelTest, ShortPeakDataKeepsOnlyTheWholePointsReceived)
{
    auto e = makeEnvelope (Id::AUDIO_FILE_PEAKS);
    auto* body = e->mutable_audio_file_peaks();
    body->set_file_name ("a.wav");
    // The announced count is far above what arrives. A point of two channels takes four values, so
    // seven values hold one whole point, and 5, 6 and 7 are dropped.
    body->set_num_points (1000000);
    body->set_num_channels (2);
    for (int v = 1; v <= 7; ++v)
        body->add_peaks ((float) v);
    manager->handleMessage (e);

    const auto peaks = manager->getPeaks ("a.wav");
    ASSERT_EQ (peaks.getNumChannels(), 2);
    EXPECT_EQ (peaks.getNumPoints(), 1);
    // The second channel's pair in the only point is 3 and 4.
    EXPECT_EQ (peaks.channels[1][0].max, 4.0f);

    // A channel count far beyond the values received stores nothing.
    body->set_num_channels (1000000000);
    // One point would now need 2,000,000,000 values and seven are there. The peaks stored for
    // a.wav by the first message are gone as well.
    manager->handleMessage (e);
    EXPECT_EQ (manager->getPeaks ("a.wav").getNumChannels(), 0);
}

TEST_F (ModelTest, PropertyMessages)
{
    status (baseTree);
    TreeChanges changes (manager->getTree());

    manager->handleMessage (fileProperty ("a.wav", "progress", "0.456"));
    const auto a = manager->getNode ("a.wav");
    // The value arrives as text but is stored as a number rounded to two decimals, 0.456 becoming
    // 0.46. A state, below, stays text.
    EXPECT_TRUE (a.getProperty ("progress").isDouble());
    EXPECT_NEAR ((double) a.getProperty ("progress"), 0.46, 1e-6);

    manager->handleMessage (fileProperty ("a.wav", "state", "uploading"));
    EXPECT_TRUE (a.getProperty ("state").isString());
    EXPECT_EQ (a.getProperty ("state").toString(), "uploading");

    // Taken here because the messages above may already have been counted.
    const int before = changes.count.load();
    // A property for a path outside the tree is dropped without creating a node.
    manager->handleMessage (fileProperty ("missing.wav", "state", "uploading"));
    EXPECT_EQ (changes.count.load(), before);
    EXPECT_FALSE (manager->getNode ("missing.wav").isValid());
}

TEST_F (ModelTest, BouncingOnlyBelowBounces)
{
    EXPECT_FALSE (manager->isBouncing());
    // The state counts at any folder depth below a root folder named Bounces, but the search does
    // not go into the children of a file.
    const struct
    {
        const char* what;
        std::string xml;
        bool bouncing;
    } cases[] = {
        { "below Bounces, inside a folder",
          R"(<t><dir name="Bounces"><dir name="Sub"><file name="x.wav" state="bouncing"/></dir></dir></t>)", true },
        { "directly below Bounces", R"(<t><dir name="Bounces"><file name="x.wav" state="bouncing"/></dir></t>)", true },
        { "outside Bounces", R"(<t><dir name="Bounces"/><file name="x.wav" state="bouncing"/></t>)", false },
        { "below a file", R"(<t><dir name="Bounces"><file name="x.wav"><file name="y" state="bouncing"/></file></dir></t>)", false },
        { "no Bounces", R"(<t><dir name="Other"><file name="x.wav" state="bouncing"/></dir></t>)", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        manager->reset();
        status (c.xml);
        EXPECT_EQ (manager->isBouncing(), c.bouncing);
    }
    manager->reset();
    EXPECT_FALSE (manager->isBouncing());
}

TEST_F (ModelTest, UnknownMessageIdThrowsWithItsNumber)
{
    try
    {
        manager->handleMessage (makeEnvelope (Id::AUDIO_FILE_MOVE));
        // FAIL records the failure and returns from the test, so the handler below sees only what
        // handleMessage threw.
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ (e.what(), "cfs mgr, unknown message: 56");
    }
    // The lock was released on the way out.
    std::thread other ([&] { manager->getTotalSize(); });
    // JUCE's CriticalSection lets the thread that owns it in again, so only another thread can
    // tell whether it was released. A lock still held would show as a hang in this join.
    other.join();
}

TEST_F (ModelTest, UploadConfirmation)
{
    status (R"(<t><file name="old.wav" created_at="1"/></t>)");
    // A minute to either side keeps the run time of the test from changing which stamp lies before
    // the request.
    const auto past = juce::Time::currentTimeMillis() - 60000;
    const auto future = juce::Time::currentTimeMillis() + 60000;

    // Real uploads to the loopback peer; only the tree confirms them.
    const auto localFile = folder.getChildFile ("up.wav");
    writeAudioFile (localFile, { 1, 16, false }, 48000.0, makeInterleaved ({ 1, 16, false }, 100, 1));
    manager->queueUpload (localFile, "new.wav");
    manager->queueUpload (localFile, "old.wav");
    EXPECT_TRUE (manager->hasPendingUploads());
    // The upload already running is counted along with the one waiting behind it.
    EXPECT_EQ (manager->getCounters().uploadsQueued, 2);

    // new.wav is missing from the tree: its entry stays. old.wav's server
    // time lies before the request: not yet.
    status (R"(<t><file name="old.wav" created_at=")" + std::to_string (past) + R"("/></t>)");
    EXPECT_EQ (manager->getCounters().uploadsDone, 0);

    status (R"(<t><file name="old.wav" created_at=")" + std::to_string (future) + R"("/></t>)");
    // A server time after the request confirms old.wav, while new.wav is still absent and stays
    // open.
    EXPECT_EQ (manager->getCounters().uploadsDone, 1);

    // new.wav: seen uploading, then no longer.
    status (R"(<t><file name="new.wav" state="uploading" created_at="1"/></t>)");
    // An entry shown as uploading is not finished, whatever its time says.
    EXPECT_TRUE (manager->hasPendingUploads());
    // The stamp of 1 lies before the request, so it cannot confirm this upload. The change from
    // uploading to another state does, and a single property message is enough for it.
    manager->handleMessage (fileProperty ("new.wav", "state", "stored"));
    EXPECT_FALSE (manager->hasPendingUploads());
    EXPECT_EQ (manager->getCounters().uploadsQueued, 0);
}

TEST_F (ModelTest, DownloadFolderFallsBackToHome)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto file = folder.getChildFile ("plain.txt");
    ASSERT_TRUE (file.replaceWithText ("x"));
    // Only an absolute path to an existing folder is used. Blank, relative and missing paths, and
    // the path of a plain file, give the home folder.
    const struct
    {
        juce::String setting;
        juce::File expected;
    } cases[] = {
        { "", home },
        { "   ", home },
        { "relative/folder", home },
        { folder.getChildFile ("missing").getFullPathName(), home },
        { file.getFullPathName(), home },
        { folder.getFullPathName(), folder },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        // The same manager serves all rows, so the setting has to be read on each call and not
        // remembered.
        settings.setValue ("recorderWavDir", c.setting);
        EXPECT_EQ (manager->getDownloadFolder(), c.expected);
    }
}

TEST_F (ModelTest, TotalSizeCountsFilesOnly)
{
    EXPECT_EQ (manager->getTotalSize(), 0);
    // The folder's own 1000 is left out, and the file inside a file is counted: 5 + 3 + 7 = 15.
    status (R"(<t><dir name="d" size="1000"><file name="x" size="5"><file name="inner" size="3"/></file></dir><file name="y" size="7"/></t>)");
    EXPECT_EQ (manager->getTotalSize(), 15);
}

// The total size and the bouncing test are kept change by change; after
// every kind of change, merged or asked for, they are what a full count of
// the tree finds.
TEST_F (ModelTest, TotalsFollowEveryKindOfChangeAsAFullCountWould)
{
    // The sizes add up to aSize + 7 + cSize + 1 + 2 + dSize, so 5, 11 and 13 give the 39 of the
    // first row.
    const auto tree = [] (int aSize, const char* aState, const char* bState, int cSize, int dSize) {
        // An empty string leaves the attribute out altogether instead of writing an empty state.
        const auto state = [] (const char* s) { return *s != 0 ? std::string (" state=\"") + s + "\"" : std::string(); };
        return "<t><dir name=\"Bounces\"><file name=\"a.wav\" size=\"" + std::to_string (aSize) + "\"" + state (aState)
             + "/><dir name=\"Mix\"><file name=\"b.wav\" size=\"7\"" + state (bState) + "/></dir></dir>"
             + "<dir name=\"Set\"><file name=\"c.wav\" size=\"" + std::to_string (cSize)
             + "\"/><file name=\"inner\" size=\"1\"><file name=\"deep\" size=\"2\"/></file></dir>"
             + "<file name=\"d.wav\" size=\"" + std::to_string (dSize) + "\"/></t>";
    };
    // Adds up to 4 + 3 + 5 = 12. Both y.wav and x.wav are bouncing, but only y.wav lies below
    // Bounces and makes the test true.
    const std::string replaced = R"(<t><dir name="Bounces"><dir name="Deep"><dir name="Deeper">)"
                                 R"(<file name="y.wav" size="4" state="bouncing"/></dir></dir></dir>)"
                                 R"(<dir name="Other"><file name="x.wav" size="3" state="bouncing"/></dir><file name="z.wav" size="5"/></t>)";
    struct Case
    {
        const char* what;
        std::function<void()> change;
        // Traced through the rows: setting d.wav from 13 to 100 turns 49 into 136, and deleting
        // c.wav takes off 20 to give 116. Set then holds the moved b.wav with 7 and the nested
        // pair with 3, so deleting it leaves 106.
        juce::int64 bytes;
        bool bouncing;
    };
    // The order matters, since there is no reset between rows: a row added or moved changes the
    // numbers expected of those after it.
    const std::vector<Case> cases {
        { "the first status", [&] { status (tree (5, "bouncing", "", 11, 13)); }, 39, true },
        { "a status changes sizes and ends the bounce", [&] { status (tree (6, "", "", 20, 13)); }, 49, false },
        { "a property starts a bounce in a folder of Bounces",
          [&] { manager->handleMessage (fileProperty ("Bounces/Mix/b.wav", "state", "bouncing")); }, 49, true },
        { "a property sets a size", [&] { manager->handleMessage (fileProperty ("d.wav", "size", "100")); }, 136, true },
        { "a download's mark replaces the bouncing state", [&] { manager->queueDownload ("Bounces/Mix/b.wav"); }, 136, false },
        { "a status brings it back", [&] { status (tree (6, "", "bouncing", 20, 100)); }, 136, true },
        { "Bounces renamed", [&] { manager->renameEntity ("Bounces", "Old"); }, 136, false },
        { "and renamed back", [&] { manager->renameEntity ("Old", "Bounces"); }, 136, true },
        { "the bouncing file moved out of Bounces", [&] { manager->moveEntity ("Bounces/Mix/b.wav", "Set"); }, 136, false },
        { "a file deleted", [&] { manager->deleteEntity ("Set/c.wav"); }, 116, false },
        { "a folder deleted with all it holds", [&] { manager->deleteEntity ("Set"); }, 106, false },
        { "a new folder", [&] { manager->newFolder ("Bounces", "New"); }, 106, false },
        { "a status that replaces every entry", [&] { status (replaced); }, 12, true },
        { "the same status again", [&] { status (replaced); }, 12, true },
        { "bouncing below a file in Bounces",
          [&] { status (R"(<t><dir name="Bounces"><file name="f" size="1"><file name="g" size="2" state="bouncing"/></file></dir></t>)"); },
          3, false },
        { "a status that cannot be read", [&] { status ("<t"); }, 0, false },
        { "a reset", [&] { manager->reset(); }, 0, false },
        { "the first status after it", [&] { status (tree (5, "bouncing", "", 11, 13)); }, 39, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.change();
        TreeTotals::Sums counted;
        {
            // The count walks the live tree, so it holds the manager's lock for as long as it
            // reads.
            const juce::ScopedLock l (manager->getLock());
            counted = TreeTotals::count (manager->getTree());
        }
        // The recount shows when the running totals have drifted from the tree. The fixed numbers
        // further down also catch a mistake that both ways of counting share.
        EXPECT_EQ (manager->getTotalSize(), counted.bytes);
        EXPECT_EQ (manager->isBouncing(), counted.bouncing > 0);
        EXPECT_EQ (manager->getTotalSize(), c.bytes);
        EXPECT_EQ (manager->isBouncing(), c.bouncing);
    }
}
