#include "EditorRig.h"
#include "MessagePump.h"
#include "OverlayDialog.h"

#include <gtest/gtest.h>

namespace rkw::test
{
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

TEST (EditorLifetime, TheNewestOpenEditorsLookIsTheDefault)
{
    EditorRig rig;
    auto& first = rig.open();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first.getEditorLookAndFeel());
    EXPECT_EQ (&first.getLookAndFeel(), &first.getEditorLookAndFeel());
    EXPECT_EQ (&first.getConnectionTab().getLookAndFeel(), &first.getEditorLookAndFeel());
    rig.close();
    // The framework falls back to its own default once the editor is gone.
    EXPECT_EQ (dynamic_cast<MyLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);

    // Two instances: closing the newer editor leaves the older one's look.
    EditorRig other;
    auto& older = rig.open();
    auto& newer = other.open();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &newer.getEditorLookAndFeel());
    other.close();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &older.getEditorLookAndFeel());
    rig.close();
    EXPECT_EQ (dynamic_cast<MyLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}
}
