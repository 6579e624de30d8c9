// A bounce in the standalone program's window: the window's holder builds the
// processor as the deliverables do (session, file store, editor), the editor
// connects to the rack simulator, and its BOUNCE tab, refreshed by the
// editor's own timer, runs a bounce of a loaded file and downloads the result.
#include "CFSMgr.h"
#include "FileStoreRig.h"
#include "MainEditor.h"
#include "MainProcessor.h"
#include "MessagePump.h"
#include "RackweaveApp.h"
#include "RackweaveWindow.h"
#include "TestPictures.h"
#include "XErrors.h"

#include <gtest/gtest.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    rkw::SessionOptions options;
    options.fileStoreFactory = [] (std::shared_ptr<rkw::Sender> sender, rkw::UserSettings& settings) {
        return std::make_unique<rkw::CFSMgr> (std::move (sender), &settings);
    };
    return new MainProcessor (std::move (options), [] (MainProcessor& processor, rkw::Session& session) -> juce::AudioProcessorEditor* {
        return new MainEditor (processor, session);
    });
}

namespace rkw::test
{
TEST (StandaloneBounce, TheProgramsWindowBouncesALoadedFileAndDownloadsTheResult)
{
    setenv ("RACKWEAVE_DUMMY_AUDIO", "1", 1);
    handleXErrorsAsTheProgramDoes();
    RackweaveApp::settingsOptions().getDefaultFile().deleteFile();
    TempFolder temp;
    setSettings ({ { "showWizard", "no" }, { "enableIdleTimeout", "no" },
                   { "recorderWavDir", temp.folder.getChildFile ("dl").getFullPathName() } });

    auto simulator = startSimulator();
    auto& server = simulator->fileStore();
    const auto result = sim::SimAudio::noise (2, 48000, 24, false, 9600, 8);
    server.addFile ("Takes/Vocals.wav", sim::SimAudio::noise (2, 48000, 24, false, 4800, 3));
    server.setBounce (result, 3, 20.0);
    server.setBounceFolder ("Mixes");
    server.setBounceHeld (true);

    juce::PropertiesFile settings (RackweaveApp::settingsOptions());
    {
        RackweaveWindow window ("Rackweave", juce::Colours::darkgrey, &settings, juce::String(),
                                RackweaveApp::channelConfigurations());
        window.setVisible (true);
        auto* processor = dynamic_cast<MainProcessor*> (window.getPluginHolder()->processor.get());
        ASSERT_NE (processor, nullptr);
        auto* editor = dynamic_cast<MainEditor*> (processor->getActiveEditor());
        ASSERT_NE (editor, nullptr);
        auto& session = processor->getSession();
        auto& files = dynamic_cast<CFSMgr&> (session.getFileStore());

        ASSERT_TRUE (session.connectToServer ("127.0.0.1", simulator->port(), 3000));
        ASSERT_TRUE (pumpUntil ([&] { return session.getConnectionState() == 2 && files.getTree().isValid(); }, failAfterMs));

        juce::StringArray channels { "Takes/Vocals.wav" };
        while (channels.size() < 16)
            channels.add ({});
        session.setChannelFileNames (channels);

        auto& tab = editor->getBounceComp();
        ASSERT_TRUE (pumpUntil ([&] { return tab.getSourceFiles().size() == 1; }, failAfterMs));
        editor->getTabs().setCurrentTabIndex (3);
        tab.buttonClicked (&tab.getBounceButton());
        ASSERT_TRUE (pumpUntil (
            [&] { return editor->isLockedForBounce() && tab.getProgressText() == "Bouncing..."
                      && tab.getBounceButton().getButtonText() == "Cancel"; },
            failAfterMs));

        server.completeBounce();
        const auto local = temp.folder.getChildFile ("dl/Mixes/Bounce-1.wav");
        ASSERT_TRUE (pumpUntil ([&] { return ! editor->isLockedForBounce() && local.existsAsFile()
                                          && ! files.hasPendingDownloads(); },
                                failAfterMs));
        EXPECT_TRUE (sameAudio (result, readAudioFile (local)));
        EXPECT_EQ (tab.getBounceButton().getButtonText(), "Bounce");

        juce::Image shot (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
        {
            juce::Graphics g (shot);
            window.paintEntireComponent (g, true);
        }
        writePicture (shot, juce::File (RKW_TEST_PICTURES), "standalone-bounce-done");

        session.disconnectFromServer();
        pumpUntil ([&] { return session.getConnectionState() == 0; }, failAfterMs);
    }
    unsetenv ("RACKWEAVE_DUMMY_AUDIO");
}
}
