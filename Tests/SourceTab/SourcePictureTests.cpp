/*
 * Renders the whole tab with a scripted file tree and four loaded files, then checks the result
 * both as text and as pixels. The files go to the simulator first, open() connects and builds the
 * tab, and selecting a tree item followed by update() fills the information label. One picture is
 * saved for people to look at; a second snapshot in memory serves the colour checks.
 */
#include "SourceRig.h"

using namespace rkw;
using namespace rkw::test;

namespace
{
// The tab on the editor's dark background, as the window shows it.
struct Backdrop : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF1B1D22)); }
};

}

TEST (SourcePicture, TheTabWithAGeneratedTreeAndLoadedChannels)
{
    SourceRig rig;
    for (int i = 1; i <= 4; ++i)
        rig.server().addFile ("Sessions/Take " + std::to_string (i) + ".wav",
                              sim::SimAudio::noise (1, 48000, 24, false, 4800 * i, std::uint32_t (10 + i)), 1766000000000);
    rig.server().addFolder ("Sessions/Old");
    rig.server().addFolder ("File Sets/File Set 1");
    ASSERT_TRUE (rig.open (1330, 850));
    // Declared after the rig, so it is destroyed first and drops its child link while the rig
    // still owns the tab.
    Backdrop backdrop;
    backdrop.setSize (1330, 850);
    backdrop.addAndMakeVisible (*rig.tab);
    rig.tab->setBounds (backdrop.getLocalBounds());

    rig.tab->loadFileToChannel (0, SourceRig::stereo);
    rig.tab->loadFileToChannel (2, SourceRig::mono);
    rig.tab->loadFileToChannel (4, SourceRig::keys);
    rig.tab->loadFileToChannel (6, SourceRig::other);
    rig.tab->selectChannel (0);
    rig.tab->update (1);
    auto& tree = rig.tab->treeComp;
    ASSERT_NE (tree.getRootItem(), nullptr);
    // Depth first, returning the first match; a std::function because the lambda has to call
    // itself.
    std::function<juce::TreeViewItem* (juce::TreeViewItem*)> find = [&] (juce::TreeViewItem* at) -> juce::TreeViewItem* {
        if (at->getUniqueName() == "mono.wav")
            return at;
        for (int i = 0; i < at->getNumSubItems(); ++i)
            if (auto* f = find (at->getSubItem (i)))
                return f;
        return nullptr;
    };
    auto* monoItem = find (tree.getRootItem());
    ASSERT_NE (monoItem, nullptr);
    monoItem->setSelected (true, true);
    rig.tab->update (1);
    // The file lies in "Songs", hence "Uploaded"; its 500 ms show as 0:00 because part seconds are
    // dropped.
    EXPECT_TRUE (rig.tab->fileInfoLabel.getText().startsWith ("mono.wav\nUploaded: "));
    EXPECT_TRUE (rig.tab->fileInfoLabel.getText().contains ("Dur: 0:00  |  Size: ")) << rig.tab->fileInfoLabel.getText();
    EXPECT_FALSE (rig.tab->storageLabel.getText().isEmpty());

    const auto file = savePng (backdrop, "source-tab");
    EXPECT_TRUE (file.existsAsFile());

    // The seam between the halves of a stereo file is painted over; a mono
    // file's bottom edge keeps the gap to the next channel.
    const auto image = backdrop.createComponentSnapshot (backdrop.getLocalBounds(), true, 1.0f);
    // getBottom() is exclusive, so minus 1 gives the channel's last pixel row.
    const auto seamOf = [&] (int channel) {
        const auto b = rig.tab->getChannel (channel).getBounds();
        return image.getPixelAt (b.getX() + 200, b.getBottom() - 1);
    };
    EXPECT_EQ (seamOf (0), juce::Colours::black) << "stereo.wav on channels 1 and 2";
    EXPECT_EQ (seamOf (6), juce::Colours::black) << "other.wav on channels 7 and 8";
    EXPECT_NE (seamOf (2), juce::Colours::black) << "mono.wav alone";
}
