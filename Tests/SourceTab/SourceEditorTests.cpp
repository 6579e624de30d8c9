#include "MainEditor.h"
#include "SourceRig.h"
#include "XErrors.h"

using namespace rkw;
using namespace rkw::test;

// The standalone program's window content: the SOURCE tab inside the editor
// browses the server's tree, loads a file by double-click, downloads one and
// uploads a local file dropped on a folder, all against the simulator.
TEST (SourceEditor, StandaloneBrowsesLoadsDownloadsAndUploads)
{
    handleXErrorsAsTheProgramDoes();
    SourceRig rig (true);
    ASSERT_TRUE (rig.connectWithTree());
    rig.server().sendPeaks (SourceRig::stereo, 300);
    ASSERT_TRUE (pumpUntil ([&] { return rig.files().getPeaks (SourceRig::stereo).getNumChannels() == 2; }, 5000));

    rig.session().getUserSettings().setValue ("showWizard", "no");
    auto& processor = dynamic_cast<MainProcessor&> (rig.session().getParameterStore().processor);
    auto editor = std::make_unique<MainEditor> (processor, rig.session());
    editor->getTabs().setCurrentTabIndex (1);
    auto& tab = editor->getSourceComp();
    editor->timerCallback (MainEditor::statusTimer);
    ASSERT_NE (tab.treeComp.getRootItem(), nullptr) << "the tree shows after one tick";

    // Browse to the file and double-click it: channels 1 and 2.
    TreeFixture::ItemFinder find { tab.treeComp };
    ASSERT_NE (find ("Songs/stereo.wav"), nullptr);
    find ("Songs/stereo.wav")->doubleClick (false);
    EXPECT_EQ (tab.getChannelFile (0), SourceRig::stereo);
    EXPECT_EQ (tab.getChannelFile (1), SourceRig::stereo);
    EXPECT_EQ (joined (rig.config (1)), joined (juce::StringArray { "1/Songs/stereo.wav", "1/Songs/stereo.wav" } + times (14, "2")));
    EXPECT_FALSE (TreeFixture::entries (find ("Songs/stereo.wav")->createContextMenu()).contains ("Rename"))
        << "a loaded file cannot be renamed";

    // Download from the menu into the download folder.
    auto menu = find ("Songs/mono.wav")->createContextMenu();
    menu.handle (TreeFixture::idOf (menu, "Download"));
    const auto local = rig.downloads().getChildFile ("mono.wav");
    ASSERT_TRUE (pumpUntil ([&] { return local.existsAsFile() && ! rig.files().hasPendingDownloads(); }, 20000));

    // Upload a local file dropped on the folder "Songs".
    const auto upload = rig.folder.getChildFile ("take.wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (upload), 48000.0, 2, 24, {}, 0));
        juce::AudioBuffer<float> b (2, 4800);
        for (int i = 0; i < 4800; ++i)
            b.setSample (0, i, 0.25f * std::sin ((float) i * 0.01f)), b.setSample (1, i, -0.25f);
        writer->writeFromAudioSampleBuffer (b, 0, 4800);
    }
    auto& view = tab.treeComp.getView();
    view.filesDropped ({ upload.getFullPathName() }, 10, find ("Songs")->getItemPosition (false).getY() + 5);
    ASSERT_TRUE (pumpUntil (
        [&] {
            editor->timerCallback (MainEditor::statusTimer);
            return find ("Songs/take.wav") != nullptr && ! rig.files().hasPendingUploads();
        },
        20000));
    bool stored = false;
    for (const auto& u : rig.server().uploads())
        stored = stored || (u.path == "Songs/take.wav" && u.completed && u.audio.frames() == 4800);
    EXPECT_TRUE (stored);

    savePng (*editor, "standalone-editor");
    editor.reset();
}
