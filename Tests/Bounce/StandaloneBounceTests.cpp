// A bounce in the standalone program's window: the window's holder builds the
// processor as the deliverables do (session, file store, editor), the editor
// connects to the rack simulator, and its BOUNCE tab, refreshed by the
// editor's own timer, runs a bounce of a loaded file and downloads the result;
// a server that never ends the bounce leaves the user a way out.
#include "CFSMgr.h"
#include "EnabledTabs.h"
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
namespace
{
constexpr int connectionTab = 0, bounceTab = 3;

// The program's window on the simulator, connected, with a take on channel 1
// whose bounces the server holds until completeBounce.
struct BounceWindow
{
    BounceWindow()
    {
        setenv ("RACKWEAVE_DUMMY_AUDIO", "1", 1);
        handleXErrorsAsTheProgramDoes();
        RackweaveApp::settingsOptions().getDefaultFile().deleteFile();
        setSettings ({ { "showWizard", "no" }, { "enableIdleTimeout", "no" },
                       { "recorderWavDir", temp.folder.getChildFile ("dl").getFullPathName() } });
        server().addFile ("Takes/Vocals.wav", sim::SimAudio::noise (2, 48000, 24, false, 4800, 3));
        server().setBounce (result, 3, 20.0);
        server().setBounceFolder ("Mixes");
        server().setBounceHeld (true);

        settings = std::make_unique<juce::PropertiesFile> (RackweaveApp::settingsOptions());
        window = std::make_unique<RackweaveWindow> ("Rackweave", juce::Colours::darkgrey, settings.get(), juce::String(),
                                                    RackweaveApp::channelConfigurations());
        window->setVisible (true);
        processor = dynamic_cast<MainProcessor*> (window->getPluginHolder()->processor.get());
        editor = processor != nullptr ? dynamic_cast<MainEditor*> (processor->getActiveEditor()) : nullptr;
    }

    ~BounceWindow()
    {
        if (processor != nullptr)
        {
            processor->getSession().disconnectFromServer();
            pumpUntil ([&] { return processor->getSession().getConnectionState() == 0; }, failAfterMs);
        }
        window.reset();
        unsetenv ("RACKWEAVE_DUMMY_AUDIO");
    }

    Session& session() { return processor->getSession(); }
    CFSMgr& files() { return dynamic_cast<CFSMgr&> (session().getFileStore()); }
    sim::SimFileStore& server() { return simulator->fileStore(); }
    BounceComp& tab() { return editor->getBounceComp(); }

    // Connects, loads the take and starts its bounce from the BOUNCE tab.
    bool startBounce()
    {
        if (! session().connectToServer ("127.0.0.1", simulator->port(), 3000)
            || ! pumpUntil ([&] { return session().getConnectionState() == 2 && files().getTree().isValid(); }, failAfterMs))
            return false;
        juce::StringArray channels { "Takes/Vocals.wav" };
        while (channels.size() < 16)
            channels.add ({});
        session().setChannelFileNames (channels);
        if (! pumpUntil ([&] { return tab().getSourceFiles().size() == 1; }, failAfterMs))
            return false;
        editor->getTabs().setCurrentTabIndex (bounceTab);
        click (tab().getBounceButton());
        return pumpUntil ([&] { return editor->isLockedForBounce() && tab().getProgressText() == "Bouncing..."
                                    && tab().getBounceButton().getButtonText() == "Cancel"; },
                          failAfterMs);
    }

    // A press and release at the centre of c, through the window's peer as
    // the pointer's would come: a disabled or covered component takes none.
    void click (juce::Component& c)
    {
        auto* peer = window->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto at = window->getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
        for (const bool down : { true, false })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                    down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
        pumpPosted (failAfterMs);
    }

    // Chooses CONNECTION with its tab button and presses Disconnect there.
    void disconnectFromTheConnectionTab()
    {
        click (*editor->getTabs().getTabbedButtonBar().getTabButton (connectionTab));
        ASSERT_EQ (editor->getTabs().getCurrentTabIndex(), connectionTab);
        auto& button = editor->getConnectionTab().getConnectButton();
        ASSERT_EQ (button.getButtonText(), "Disconnect");
        click (button);
        // Until a status tick shows the session without its server.
        ASSERT_TRUE (pumpUntil ([&] { return session().getConnectionState() == 0 && ! editor->isLockedForBounce()
                                          && button.getButtonText() == "Connect"
                                          && editor->getCreditsLabel().getText() == "Credits:  0.00"
                                          && ! editor->getStreamPausedLabel().isVisible(); },
                                failAfterMs));
    }

    void picture (const juce::String& name)
    {
        juce::Image shot (juce::Image::ARGB, window->getWidth(), window->getHeight(), true);
        {
            juce::Graphics g (shot);
            window->paintEntireComponent (g, true);
        }
        writePicture (shot, juce::File (RKW_TEST_PICTURES), name);
    }

    TempFolder temp;
    std::unique_ptr<sim::RackSimulator> simulator = startSimulator();
    const sim::SimAudio result = sim::SimAudio::noise (2, 48000, 24, false, 9600, 8);
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<RackweaveWindow> window;
    MainProcessor* processor = nullptr;
    MainEditor* editor = nullptr;
};
}

TEST (StandaloneBounce, TheProgramsWindowBouncesALoadedFileAndDownloadsTheResult)
{
    BounceWindow w;
    ASSERT_NE (w.editor, nullptr);
    ASSERT_TRUE (w.startBounce());

    w.server().completeBounce();
    const auto local = w.temp.folder.getChildFile ("dl/Mixes/Bounce-1.wav");
    ASSERT_TRUE (pumpUntil ([&] { return ! w.editor->isLockedForBounce() && local.existsAsFile()
                                      && ! w.files().hasPendingDownloads(); },
                            failAfterMs));
    EXPECT_TRUE (sameAudio (w.result, readAudioFile (local)));
    EXPECT_EQ (w.tab().getBounceButton().getButtonText(), "Bounce");
    w.picture ("standalone-bounce-done");
}

// The server takes the Cancel in and goes on bouncing for ever: once the
// Cancel has waited its time the lock ends here, the status line says so,
// and Disconnect on the CONNECTION tab ends the session.
TEST (StandaloneBounce, ACancelTheServerNeverAnswersEndsTheLockAndDisconnectWorks)
{
    BounceWindow w;
    ASSERT_NE (w.editor, nullptr);
    w.server().setIgnoreCancelBounce (true);
    ASSERT_TRUE (w.startBounce());
    EXPECT_EQ (enabledTabs (*w.editor), "CONNECTION EQUIPMENT BOUNCE");

    const auto cancelledAt = juce::Time::currentTimeMillis();
    w.click (w.tab().getBounceButton());
    ASSERT_TRUE (w.simulator->waitForReceived (ClientAudio::msg_base::CANCEL_BOUNCE, 1, failAfterMs));
    EXPECT_TRUE (w.editor->isLockedForBounce());

    ASSERT_TRUE (pumpUntil ([&] { return ! w.editor->isLockedForBounce(); }, failAfterMs));
    EXPECT_GE (juce::Time::currentTimeMillis() - cancelledAt, MainEditor::unansweredCancelMs);
    EXPECT_EQ (w.editor->getStatusLabel().getText(), MainEditor::unansweredCancelText);
    EXPECT_EQ (enabledTabs (*w.editor), "CONNECTION SOURCE EQUIPMENT BOUNCE SCHEDULE PREFERENCES");
    EXPECT_TRUE (w.editor->getTourButton().isEnabled());
    // The server still says it bounces.
    EXPECT_TRUE (w.files().isBouncing());
    EXPECT_EQ (w.tab().getProgressText(), "Bouncing...");
    w.picture ("standalone-bounce-cancel-unanswered");

    w.disconnectFromTheConnectionTab();
    EXPECT_EQ (enabledTabs (*w.editor), "CONNECTION PREFERENCES");
    EXPECT_TRUE (w.simulator->waitUntilFree (failAfterMs)) << "the server still holds the connection";
    w.picture ("standalone-bounce-cancel-unanswered-disconnected");
}

// Disconnect stays within reach while the bounce runs, and ends it.
TEST (StandaloneBounce, DisconnectDuringARunningBounceEndsTheSessionAndTheLock)
{
    BounceWindow w;
    ASSERT_NE (w.editor, nullptr);
    ASSERT_TRUE (w.startBounce());

    w.disconnectFromTheConnectionTab();
    EXPECT_EQ (enabledTabs (*w.editor), "CONNECTION PREFERENCES");
    EXPECT_TRUE (w.editor->getTourButton().isEnabled());
    EXPECT_FALSE (w.files().isBouncing());
    EXPECT_TRUE (w.simulator->waitUntilFree (failAfterMs)) << "the server still holds the connection";
    w.picture ("standalone-bounce-disconnected");
}
}
