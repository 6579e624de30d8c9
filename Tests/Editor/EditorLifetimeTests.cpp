#include "EditorRig.h"
#include "MessagePump.h"
#include "OverlayDialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

namespace rkw::test
{
namespace
{
// Plays blocks into the processor the way a host's audio thread does, paced
// by a wait that a stop request ends at once.
class HostAudio
{
public:
    explicit HostAudio (juce::AudioProcessor& p) : processor (p)
    {
        processor.prepareToPlay (48000.0, 512);
        thread = std::thread ([this] { run(); });
    }
    ~HostAudio()
    {
        {
            std::lock_guard<std::mutex> g (lock);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }
    std::int64_t blocks() const { return played.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        std::unique_lock<std::mutex> g (lock);
        while (! stopping)
        {
            g.unlock();
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, 0.25f * std::sin (float (i) * 0.05f));
            processor.processBlock (buffer, midi);
            ++played;
            g.lock();
            wake.wait_for (g, std::chrono::microseconds (10667), [this] { return stopping; });
        }
    }

    juce::AudioProcessor& processor;
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    std::atomic<std::int64_t> played { 0 };
};
}

// Every editor leaves the session as it found it: after twenty of them the
// session's and the settings' broadcasts reach only the listeners still alive.
TEST (EditorLifetime, TwentyEditorsWhileStreaming)
{
    EditorRig rig ({ true, true, true });
    auto& processor = dynamic_cast<MainProcessor&> (rig.session().getParameterStore().processor);
    HostAudio audio (processor);
    ASSERT_TRUE (pumpUntil ([&] { return audio.blocks() > 20; }, 5000));

    for (int i = 0; i < 20; ++i)
    {
        auto& editor = rig.open();
        if (i % 2 == 0)
        {
            editor.addToDesktop (0);
            editor.setVisible (true);
        }
        EXPECT_EQ (editor.getConnectionTab().getConnectButton().getButtonText(), "Disconnect");
        // Every kind of listener the editor and its parts register.
        editor.getTabs().setCurrentTabIndex (i % 6);
        editor.timerCallback (MainEditor::statusTimer);
        editor.timerCallback (MainEditor::meterTimer);
        showChoice (&editor.getEquipTab(), "Question", "Open while the editor closes", "Yes", "No", {});
        editor.getConnectionTab().getCreateAccountButton().triggerClick();
        pumpFor (30);
        rig.close();
        // The dialog over the closed editor answered and went away.
        flushMessages();
        EXPECT_TRUE (openOverlayDialogs().empty()) << i;
    }

    // Broadcasts now find no dead listener (under the address sanitizer a
    // stale one is a use after free).
    MessageCounter sessionMessages (rig.session());
    MessageCounter settingsMessages (rig.settings());
    rig.settings().setValue ("showTooltips", "no");
    rig.session().sendActionMessage (rkw::Session::serverConnectedMessage);
    rig.session().sendActionMessage (rkw::Session::sessionResetMessage);
    ASSERT_TRUE (settingsMessages.waitFor (UserSettings::updatedMessage));
    ASSERT_TRUE (sessionMessages.waitFor (rkw::Session::sessionResetMessage));

    // The session still streams and still serves a new editor.
    const auto before = audio.blocks();
    auto& last = rig.open();
    ASSERT_TRUE (pumpUntil ([&] { return audio.blocks() > before + 10; }, 5000));
    EXPECT_EQ (rig.session().getConnectionState(), 2);
    EXPECT_EQ (last.getTabs().getNumTabs(), 6);
    ASSERT_TRUE (rig.disconnect());
    rig.close();
}

TEST (EditorLifetime, TheNewestEditorsLookIsTheDefault)
{
    EditorRig rig;
    auto& first = rig.open();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first.getEditorLookAndFeel());
    EXPECT_EQ (&first.getLookAndFeel(), &first.getEditorLookAndFeel());
    EXPECT_EQ (&first.getConnectionTab().getLookAndFeel(), &first.getEditorLookAndFeel());
    rig.close();
    // The framework falls back to its own default once the editor is gone.
    EXPECT_EQ (dynamic_cast<MyLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}
}
