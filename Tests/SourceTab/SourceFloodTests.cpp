#include "SourceRig.h"

using namespace rkw;
using namespace rkw::test;

// The "Session" thread merges a flood of statuses and progress reports into
// the tree while the tab refreshes, rebuilds and paints it on the message
// thread; every read holds the store's lock, so the view always sees a
// whole tree and ends showing the server's.
TEST (SourceFlood, TheTreeViewKeepsUpWithAFloodOfChanges)
{
    SourceRig rig;
    ASSERT_TRUE (rig.open (1330, 850));
    auto& tab = *rig.tab;
    rig.tab->loadFileToChannel (0, SourceRig::stereo);
    rig.server().startFlood (SourceRig::mono, 0.2);
    int paints = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    while ((rig.server().stats().floodMessages < 2000 || paints < 100) && juce::Time::getMillisecondCounter() < deadline)
    {
        tab.update (1);
        tab.update (2);
        juce::Image image (juce::Image::ARGB, 300, 520, true);
        juce::Graphics g (image);
        tab.treeComp.paintEntireComponent (g, false);
        ++paints;
        pumpFor (1);
    }
    rig.server().stopFlood();
    EXPECT_GE (rig.server().stats().floodMessages, 2000);

    ASSERT_TRUE (rig.waitForIdle (30000));
    rig.server().sendStatus();
    // Every path of the mirror, and every path the view shows.
    const auto mirrorPaths = [&] {
        juce::StringArray paths;
        const juce::ScopedLock l (rig.files().getLock());
        std::function<void (const juce::ValueTree&, const juce::String&)> walk = [&] (const juce::ValueTree& n,
                                                                                        const juce::String& path) {
            paths.add (path);
            for (const auto& c : n)
                walk (c, path.isEmpty() ? c["name"].toString() : path + "/" + c["name"].toString());
        };
        walk (rig.files().getTree(), {});
        paths.sort (false);
        return paths;
    };
    const auto viewPaths = [&] {
        juce::StringArray paths;
        std::function<void (juce::TreeViewItem*)> walk = [&] (juce::TreeViewItem* item) {
            if (auto* f = dynamic_cast<FileTreeItem*> (item))
                paths.add (f->getPath());
            for (int i = 0; i < item->getNumSubItems(); ++i)
                walk (item->getSubItem (i));
        };
        if (tab.treeComp.getRootItem() != nullptr)
            walk (tab.treeComp.getRootItem());
        paths.sort (false);
        return paths;
    };
    EXPECT_TRUE (pumpUntil (
        [&] {
            tab.update (1);
            return viewPaths() == mirrorPaths() && viewPaths().contains (SourceRig::mono);
        },
        10000))
        << viewPaths().joinIntoString (",") << "\n" << mirrorPaths().joinIntoString (",");
    EXPECT_EQ (tab.getChannelFile (1), SourceRig::stereo);
}
