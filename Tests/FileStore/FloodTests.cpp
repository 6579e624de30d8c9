#include "FileStoreRig.h"
#include "FileStoreTest.h"

#include <gtest/gtest.h>

#include <functional>

using namespace rkw;
using namespace rkw::test;

namespace
{
// What a view's listener does: note that something changed, nothing more.
struct ChangeFlag : juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { changed = true; }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { changed = true; }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { changed = true; }
    std::atomic<bool> changed { false };
};

// A view's refresh: every node and the properties it shows. Returns the
// number of nodes and the total of their shown sizes.
std::pair<int, juce::int64> walk (const juce::ValueTree& node)
{
    std::pair<int, juce::int64> seen { 1, (juce::int64) node.getProperty ("size", 0) };
    seen.second += node.getProperty ("name").toString().length() + node.getProperty ("state").toString().length();
    seen.second += (juce::int64) (100.0 * (double) node.getProperty ("progress", 0.0));
    for (int i = 0; i < node.getNumChildren(); ++i)
    {
        const auto below = walk (node.getChild (i));
        seen.first += below.first;
        seen.second += below.second;
    }
    return seen;
}
}

// The server floods statuses and progress while the message thread reads
// the tree the way the views do: under the manager lock, with listeners on
// the live nodes.
TEST (FileStoreFlood, ReadersUnderTheLockMeetNoMergeHalfWay)
{
    FileStoreRig rig;
    const auto audio = sim::SimAudio::noise (2, 48000, 16, false, 20000, 9);
    rig.server().addFile ("Bounces/one.wav", audio);
    rig.server().addFile ("Set/two.wav", audio);
    rig.server().setDownloadFaults ("", sim::SimFileStore::DownloadFaults { 2000, 0.5, 1.0, {} });
    ASSERT_TRUE (rig.connectWithTree());

    // A tab that refreshes its storage label on every broadcast.
    struct StorageLabel : juce::ActionListener
    {
        explicit StorageLabel (CFSMgr& m) : manager (m) {}
        void actionListenerCallback (const juce::String&) override { bytes = manager.getTotalSize(); ++updates; }
        CFSMgr& manager;
        juce::int64 bytes = 0;
        int updates = 0;
    } label (rig.files());
    rig.files().addActionListener (&label);

    ChangeFlag flag;
    juce::ValueTree root;
    {
        const juce::ScopedLock sl (rig.files().getLock());
        root = rig.files().getTree();
        root.addListener (&flag);
    }

    rig.server().startFlood ("Bounces/one.wav", 0.2);
    rig.files().queueDownload ("Set/two.wav");
    int walks = 0, refreshes = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    while ((rig.server().stats().floodMessages < 3000 || walks < 200) && juce::Time::getMillisecondCounter() < deadline)
    {
        {
            const juce::ScopedLock sl (rig.files().getLock());
            EXPECT_GE (walk (rig.files().getTree()).first, 3);
            const auto node = CFSMgr::findNode (rig.files().getTree(), "Bounces/one.wav");
            EXPECT_TRUE (node.isValid());
        }
        rig.files().getTotalSize();
        rig.files().isBouncing();
        ++walks;
        if (flag.changed.exchange (false))
            ++refreshes;
        pumpFor (1);
    }
    rig.server().stopFlood();
    EXPECT_GE (rig.server().stats().floodMessages, 3000);
    EXPECT_GT (refreshes, 0);

    // Once the flood ends, the mirror settles on the server's tree.
    ASSERT_TRUE (rig.waitForIdle (30000));
    rig.server().sendStatus();
    const auto flood = [&] { return juce::ValueTree::fromXml (rig.server().statusXml()).getChildWithProperty ("name", "Flood"); };
    EXPECT_TRUE (pumpUntil ([&] {
        const juce::ScopedLock sl (rig.files().getLock());
        return rig.files().getNode ("Flood").getNumChildren() == flood().getNumChildren();
    }, 10000));
    {
        const juce::ScopedLock sl (rig.files().getLock());
        EXPECT_EQ (rig.files().getTree(), root);
        root.removeListener (&flag);
    }
    EXPECT_TRUE (sameAudio (audio, readAudioFile (rig.downloads().getChildFile ("two.wav"))));
    rig.files().removeActionListener (&label);
    EXPECT_GT (label.updates, 0);
}

// A status of many files is read and merged away from the session thread:
// the session's pings leave while it merges (the test holds the merge with
// the store's lock, which the session thread never waits for), a message
// sent behind it is handled after it, and then the store holds the
// server's tree.
TEST (FileStoreFlood, PingsLeaveWhileALargeStatusMerges)
{
    auto options = withFileStore();
    options.pingTimerMs = 20;
    FileStoreRig rig (options);
    ASSERT_TRUE (rig.connectWithTree());

    constexpr int folders = 30, perFolder = 1000;
    std::string xml = "<files>";
    for (int d = 0; d < folders; ++d)
    {
        xml += "<dir name=\"D" + std::to_string (d) + "\">";
        for (int i = 0; i < perFolder; ++i)
            xml += "<file name=\"f" + std::to_string (i) + ".wav\" size=\"1\"/>";
        xml += "</dir>";
    }
    xml += "</files>";
    rig.simulator->sendEnvelope (*statusMessage (xml));
    rig.simulator->sendEnvelope (*fileProperty ("D29/f999.wav", "progress", "0.5"));
    ASSERT_TRUE (waitUntil ([&] { return rig.files().isMergingStatus(); }, 10000));
    {
        // The session's timers tick on this, the message thread.
        const juce::ScopedLock held (rig.files().getLock());
        const auto pings = rig.simulator->recordedMessages (Id::PING_REQ).size();
        EXPECT_TRUE (pumpUntil ([&] { return rig.simulator->recordedMessages (Id::PING_REQ).size() >= pings + 3; }, 10000))
            << "no ping left while the status merged";
        EXPECT_TRUE (rig.files().isMergingStatus());
    }
    ASSERT_TRUE (waitUntil ([&] { return ! rig.files().isMergingStatus(); }, 60000));
    EXPECT_EQ (rig.files().getTotalSize(), folders * perFolder);
    EXPECT_EQ ((double) rig.files().getNode ("D29/f999.wav").getProperty ("progress"), 0.5);
    EXPECT_EQ (rig.session().getConnectionState(), 2);
}
