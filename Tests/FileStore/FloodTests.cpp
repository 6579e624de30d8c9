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
