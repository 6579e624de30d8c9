#include "EditorRig.h"
#include "EnabledTabs.h"
#include "MessagePump.h"
#include "OverlayDialog.h"

#include <gtest/gtest.h>

namespace rkw::test
{
namespace
{
using Msg = ClientAudio::msg_base;

bool waitForCredits (EditorRig& rig, float credits)
{
    return pumpUntil ([&] { return std::abs (rig.session().getCredits() - credits) < 0.004f; }, 8000);
}

void sendOfflineTime (EditorRig& rig, std::int64_t resetTime)
{
    Msg e;
    e.set_id (Msg::SERVER_RESET);
    e.mutable_server_reset()->set_reset_time (resetTime);
    rig.simulator().sendEnvelope (e);
    ASSERT_TRUE (pumpUntil ([&] { return rig.session().getServerResetTime() == resetTime; }, 5000));
}

std::int64_t nowSeconds()
{
    return juce::Time::currentTimeMillis() / 1000;
}
}

TEST (MainEditor, TabsFollowTheConnectionAndTheBounceLock)
{
    EditorRig rig;
    rig.settings().setValueWithoutSaving ("tab", 4);
    auto& editor = rig.open();

    // Disconnected: CONNECTION is current whatever "tab" says.
    EXPECT_EQ (editor.getTabs().getCurrentTabIndex(), 0);
    EXPECT_EQ (enabledTabs (editor), "CONNECTION PREFERENCES");
    rig.tick();
    EXPECT_EQ (editor.getCreditsLabel().getText(), "Credits:  0.00");
    EXPECT_EQ (editor.getCostLabel().getText(), "Cost:  0.00");

    // Connected: a plug-in goes to EQUIPMENT and stores it.
    ASSERT_TRUE (rig.connect());
    EXPECT_EQ (enabledTabs (editor), "CONNECTION SOURCE EQUIPMENT BOUNCE SCHEDULE PREFERENCES");
    EXPECT_EQ (editor.getTabs().getCurrentTabIndex(), 2);
    EXPECT_EQ (rig.settings().getIntValue ("tab"), 2);

    // A bounce starting on SCHEDULE moves to BOUNCE and locks the rest but
    // CONNECTION, where Disconnect stays within reach.
    editor.getTabs().setCurrentTabIndex (4);
    rig.fileStore().bouncing = true;
    rig.tick();
    EXPECT_TRUE (editor.isLockedForBounce());
    EXPECT_EQ (enabledTabs (editor), "CONNECTION EQUIPMENT BOUNCE");
    EXPECT_EQ (editor.getTabs().getCurrentTabIndex(), 3);
    EXPECT_EQ (rig.settings().getIntValue ("tab"), 3);
    EXPECT_FALSE (editor.getTourButton().isEnabled());

    // A new editor during the bounce starts locked by its first tick.
    rig.close();
    auto& during = rig.open();
    EXPECT_EQ (during.getTabs().getCurrentTabIndex(), 3);
    rig.tick();
    EXPECT_EQ (enabledTabs (during), "CONNECTION EQUIPMENT BOUNCE");

    rig.fileStore().bouncing = false;
    rig.tick();
    EXPECT_FALSE (during.isLockedForBounce());
    EXPECT_EQ (enabledTabs (during), "CONNECTION SOURCE EQUIPMENT BOUNCE SCHEDULE PREFERENCES");
    EXPECT_TRUE (during.getTourButton().isEnabled());

    // Reopened while connected: the saved tab comes back.
    during.getTabs().setCurrentTabIndex (4);
    rig.close();
    auto& reopened = rig.open();
    EXPECT_EQ (reopened.getTabs().getCurrentTabIndex(), 4);

    ASSERT_TRUE (rig.disconnect());
    EXPECT_EQ (reopened.getTabs().getCurrentTabIndex(), 0);
    EXPECT_EQ (enabledTabs (reopened), "CONNECTION PREFERENCES");
    EXPECT_EQ (rig.settings().getIntValue ("tab"), 0);
}

TEST (MainEditor, CreditColoursAndTexts)
{
    EditorRig rig ({ false, true });
    ASSERT_TRUE (rig.session().getConnectionState() == 2);
    auto& editor = rig.open();

    struct Row
    {
        float credits;
        float rate;
        juce::uint32 colour;
        const char* credit;
        const char* cost;
    };
    const Row rows[] = {
        { 20.01f, 0.0f, 0xffffffff, "Credits:  20.01 cr", "Cost:  0.00 cr/hr" },
        { 20.00f, 0.0f, 0xfffdc714, "Credits:  20.00 cr", "Cost:  0.00 cr/hr" },
        { 5.01f, 0.0f, 0xfffdc714, "Credits:  5.01 cr", "Cost:  0.00 cr/hr" },
        { 5.00f, 0.0f, 0xffff7c7c, "Credits:  5.00 cr", "Cost:  0.00 cr/hr" },
        { 0.0f, 0.0f, 0xffff7c7c, "Credits:  0.00 cr", "Cost:  0.00 cr/hr" },
        { 100.0f, 3.5f, 0xffffffff, "Credits:  100.00 cr", "Cost:  3.50 cr/hr" },
    };
    for (auto& row : rows)
    {
        rig.simulator().setCredits (row.credits, row.rate);
        ASSERT_TRUE (waitForCredits (rig, row.credits)) << row.credit;
        ASSERT_TRUE (pumpUntil ([&] { return std::abs (rig.session().getCreditsPerHour() - row.rate) < 0.001f; }, 8000));
        rig.tick();
        EXPECT_EQ (editor.getCreditsLabel().getText(), row.credit);
        EXPECT_EQ (editor.getCreditsLabel().findColour (juce::Label::textColourId).getARGB(), row.colour) << row.credit;
        EXPECT_EQ (editor.getCostLabel().getText(), row.cost);
    }

    // Disconnected the figures read zero, whatever the session last held.
    ASSERT_TRUE (rig.disconnect());
    rig.tick();
    EXPECT_EQ (editor.getCreditsLabel().getText(), "Credits:  0.00");
    EXPECT_EQ (editor.getCostLabel().getText(), "Cost:  0.00");
}

TEST (MainEditor, ServerBrieflyOfflineCountDown)
{
    EditorRig rig ({ false, true });
    auto& editor = rig.open();
    auto& status = editor.getStatusLabel();

    // The expected text depends on the second the tick runs in: a try that
    // crosses a second boundary is repeated, from the same line (a tick that
    // leaves the line alone must not show what the failed try wrote). The
    // line is set once the new time has arrived: the editor's own timer may
    // tick with the last one while the test waits for it.
    auto tickAt = [&] (int secondsAhead, const juce::String& lineBefore = {}) {
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            const auto start = nowSeconds();
            sendOfflineTime (rig, start + secondsAhead);
            if (lineBefore.isNotEmpty())
                status.setText (lineBefore, juce::dontSendNotification);
            rig.tick();
            if (nowSeconds() == start)
                return true;
        }
        return false;
    };
    ASSERT_TRUE (tickAt (75));
    EXPECT_EQ (status.getText(), "Server briefly offline: 01:15");
    ASSERT_TRUE (tickAt (3599));
    EXPECT_EQ (status.getText(), "Server briefly offline: 59:59");

    // An hour or more ahead leaves the line as it is.
    ASSERT_TRUE (tickAt (3600, "unchanged"));
    EXPECT_EQ (status.getText(), "unchanged");

    // A time in the past counts down to zero and stays there.
    sendOfflineTime (rig, nowSeconds() - 30);
    rig.tick();
    EXPECT_EQ (status.getText(), "Server briefly offline: 00:00");

    // Cleared by the server: the line is emptied once.
    sendOfflineTime (rig, 0);
    rig.tick();
    EXPECT_EQ (status.getText(), "");
}

// What the file store tells the user reaches the status line once, until
// the clear; one it gave before this editor opened stays out of it.
TEST (MainEditor, AFileStoreNoticeShowsOnceOnTheStatusLine)
{
    EditorRig rig ({ false, true });
    rig.fileStore().setNotice ({ 1, "before the editor" });
    auto& editor = rig.open();
    auto& status = editor.getStatusLabel();
    rig.tick();
    EXPECT_EQ (status.getText(), "");

    const juce::String text = "Download of \"a.wav\" stopped: nothing arrived for 60 s";
    rig.fileStore().setNotice ({ 2, text });
    rig.tick();
    EXPECT_EQ (status.getText(), text);
    EXPECT_TRUE (editor.isTimerRunning (MainEditor::statusClearTimer));
    status.setText ("later", juce::dontSendNotification);
    rig.tick();
    EXPECT_EQ (status.getText(), "later") << "shown once";
    editor.timerCallback (MainEditor::statusClearTimer);
    EXPECT_EQ (status.getText(), "");
}

TEST (MainEditor, StatusClearTimerEmptiesTheLineOnlyWhileConnected)
{
    EditorRig rig ({ false, true });
    auto& editor = rig.open();
    auto& status = editor.getStatusLabel();
    status.setText ("Buffer underflow", juce::dontSendNotification);
    editor.startTimer (MainEditor::statusClearTimer, 1500);
    editor.timerCallback (MainEditor::statusClearTimer);
    EXPECT_EQ (status.getText(), "");
    EXPECT_FALSE (editor.isTimerRunning (MainEditor::statusClearTimer));

    ASSERT_TRUE (rig.disconnect());
    status.setText ("kept", juce::dontSendNotification);
    editor.timerCallback (MainEditor::statusClearTimer);
    EXPECT_EQ (status.getText(), "kept");
}

TEST (MainEditor, ScriptedOfflineTimeFromTheSimulatorScenario)
{
    EditorRig::Options options;
    options.connect = true;
    options.adjustScenario = [] (rkw::sim::Scenario& s) {
        rkw::sim::SimFault f;
        f.action = rkw::sim::SimFault::Action::serverReset;
        f.offlineInSeconds = 600;
        s.faults.push_back (f);
    };
    EditorRig rig (options);
    auto& editor = rig.open();
    ASSERT_TRUE (pumpUntil ([&] { return rig.session().getServerResetTime() != 0; }, 5000));
    EXPECT_NEAR (double (rig.session().getServerResetTime() - nowSeconds()), 600.0, 5.0);
    rig.tick();
    EXPECT_TRUE (editor.getStatusLabel().getText().startsWith ("Server briefly offline: 09:") ||
                 editor.getStatusLabel().getText() == "Server briefly offline: 10:00")
        << editor.getStatusLabel().getText();
}

TEST (MainEditor, ExactTexts)
{
    EditorRig rig ({ false, true });
    rig.simulator().setCredits (42.5f, 0.0f);
    ASSERT_TRUE (waitForCredits (rig, 42.5f));
    auto& editor = rig.open();
    rig.tick();
    auto& connection = editor.getConnectionTab();
    auto& prefs = editor.getSettingsTab();

    struct Row
    {
        const char* what;
        juce::String shown;
        const char* expected;
    };
    const Row rows[] = {
        { "version", editor.getVersionLabel().getText(), "v8.2.7" },
        { "tour button", editor.getTourButton().getButtonText(), "Tour" },
        { "paused stream", editor.getStreamPausedLabel().getText(), "Live stream paused..." },
        { "credits", editor.getCreditsLabel().getText(), "Credits:  42.50 cr" },
        { "cost", editor.getCostLabel().getText(), "Cost:  0.00 cr/hr" },
        { "tabs", editor.getTabs().getTabNames().joinIntoString ("|"),
          "CONNECTION|SOURCE|EQUIPMENT|BOUNCE|SCHEDULE|PREFERENCES" },
        { "connect", connection.getConnectButton().getButtonText(), "Disconnect" },
        { "account button", connection.getCreateAccountButton().getButtonText(), "Create Account..." },
        { "reset", connection.getResetButton().getButtonText(), "Reset Stream" },
        { "smallest buffer", connection.getBufferBox().getItemText (0), "340ms" },
        { "last format", connection.getFormatBox().getItemText (10), "Compressed, 48kHz, 128kBit" },
        { "route tip", connection.getRouteBox().getTooltip().substring (0, 53),
          "The internet routing to use when connecting.  You can" },
        { "graph tip", connection.getUplinkGraph().getTooltip(),
          "One or more overlayed plots of the buffer size at the plugin and the server. Click graph to clear the "
          "history and underflow." },
        { "tooltips switch", prefs.getTooltipsToggle().getButtonText(), " Show tool tips" },
        { "idle switch", prefs.getIdleToggle().getButtonText(), " Auto-remove equipment when idle longer than " },
        { "idle item", prefs.getIdleBox().getItemText (5), "30 min" },
        { "tour counter", editor.getTour().getStepCounter().getText(), "Step 1 of 14" },
        { "tour step 13", WizardComp::stepTable()[13].text.getLastCharacters (24), "create the reservation. " },
    };
    for (auto& row : rows)
        EXPECT_EQ (row.shown, juce::String (row.expected)) << row.what;
}

TEST (MainEditor, StandaloneTransportAndSpaceBar)
{
    EditorRig rig ({ true, true });
    auto& editor = rig.open();
    ASSERT_TRUE (editor.isStandaloneProgram());
    EXPECT_TRUE (editor.getPlayButton().isVisible());
    const juce::KeyPress space (juce::KeyPress::spaceKey);

    EXPECT_TRUE (editor.keyPressed (space));
    EXPECT_TRUE (rig.session().isStandalonePlaying());
    EXPECT_TRUE (editor.getPlayButton().getToggleState());
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('a')));
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0)));

    // Stop while playing stops; stop while stopped changes nothing.
    editor.buttonClicked (&editor.getStopButton());
    EXPECT_FALSE (rig.session().isStandalonePlaying());
    editor.buttonClicked (&editor.getStopButton());
    EXPECT_FALSE (rig.session().isStandalonePlaying());

    // The bounce lock silences the space bar.
    rig.fileStore().bouncing = true;
    rig.tick();
    EXPECT_FALSE (editor.keyPressed (space));
    EXPECT_FALSE (rig.session().isStandalonePlaying());
    rig.fileStore().bouncing = false;
    rig.tick();

    // The end of the SOURCE file stops the transport (a posted click).
    EXPECT_TRUE (editor.keyPressed (space));
    editor.getSourceComp().playhead = 1.0f;
    rig.tick();
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.session().isStandalonePlaying(); }, 3000));

    ASSERT_TRUE (rig.disconnect());
    EXPECT_FALSE (editor.getPlayButton().isVisible());
    EXPECT_FALSE (editor.getStopButton().isVisible());
    EXPECT_FALSE (editor.keyPressed (space));
}

TEST (MainEditor, ThePausedStreamNoticeLeavesTheTransportButtonsFree)
{
    EditorRig rig ({ true, true });
    auto& editor = rig.open();
    rig.fileStore().uploads = true;
    rig.tick();
    auto& paused = editor.getStreamPausedLabel();
    ASSERT_TRUE (paused.isVisible());
    ASSERT_TRUE (editor.getStopButton().isVisible());
    for (juce::Component* other : { (juce::Component*) &editor.getStopButton(), (juce::Component*) &editor.getPlayButton(),
                                    (juce::Component*) &editor.getTourButton(), (juce::Component*) &editor.getStatusLabel() })
        EXPECT_FALSE (paused.getBounds().intersects (other->getBounds()))
            << paused.getBounds().toString() << " over " << other->getBounds().toString();
    // The whole text fits its place.
    EXPECT_LE (paused.getFont().getStringWidthFloat (paused.getText()), (float) paused.getWidth());
    savePicture (editor, "editor-stream-paused");
    rig.fileStore().uploads = false;
    rig.tick();
    EXPECT_FALSE (paused.isVisible());
}

TEST (MainEditor, PluginHasNoTransport)
{
    EditorRig rig ({ false, true });
    auto& editor = rig.open();
    rig.tick();
    EXPECT_FALSE (editor.getPlayButton().isVisible());
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (rig.session().isStandalonePlaying());
}

// Hosts build the editor just to ask whether there is one; a window on the
// desktop at that point kills a host that has no X error handler yet. The
// server's message is a box inside the editor, never a window of its own.
TEST (MainEditor, TheServersMessageHoldsNothingUpClosesAndGoesWithTheConnection)
{
    EditorRig rig ({ false, true });
    auto& desktop = juce::Desktop::getInstance();
    const int windowsBefore = desktop.getNumComponents();
    auto& editor = rig.open();
    EXPECT_EQ (desktop.getNumComponents(), windowsBefore);
    auto& box = editor.getServerMessageWindow();
    auto splash = [&] (bool show, const std::string& text) {
        Msg e;
        e.set_id (Msg::SPLASH_SCREEN);
        e.mutable_splash_screen()->set_show (show);
        e.mutable_splash_screen()->set_msg (text);
        rig.simulator().sendEnvelope (e);
        ASSERT_TRUE (pumpUntil ([&] { return rig.session().getSplashText() == juce::String (show ? text : ""); }, 5000));
        rig.tick();
    };
    auto& connectButton = editor.getConnectionTab().getConnectButton();

    splash (true, "Scheduled maintenance at noon");
    ASSERT_TRUE (box.isVisible());
    EXPECT_EQ (box.getParentComponent(), &editor);
    EXPECT_EQ (desktop.getNumComponents(), windowsBefore);
    EXPECT_EQ (box.getMessage(), "Scheduled maintenance at noon");
    EXPECT_TRUE (editor.getLocalBounds().contains (box.getBounds()));
    // Nothing is modal: the tabs, "Disconnect" and the window stay usable.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_FALSE (connectButton.isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_FALSE (editor.getTabs().getTabbedButtonBar().getTabButton (0)->isCurrentlyBlockedByAnotherModalComponent());
    editor.getTabs().setCurrentTabIndex (0);
    savePicture (editor, "server-message");

    splash (false, "");
    EXPECT_FALSE (box.isVisible()) << "the server took it back";

    // Closed by the user, it stays closed until the server says something else.
    splash (true, "Back in five minutes");
    ASSERT_TRUE (box.isVisible());
    box.getCloseButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! box.isVisible(); }, 3000)) << "Close did nothing";
    rig.tick();
    EXPECT_FALSE (box.isVisible());
    splash (true, "Back in ten minutes");
    EXPECT_TRUE (box.isVisible());

    // "Disconnect" pressed while it shows ends the connection and drops it.
    MessageCounter counter (rig.session());
    ASSERT_EQ (connectButton.getButtonText(), "Disconnect");
    connectButton.triggerClick();
    ASSERT_TRUE (counter.waitFor (rkw::Session::serverDisconnectedMessage));
    EXPECT_FALSE (box.isVisible());
    EXPECT_EQ (box.getMessage(), "");

    // After a reconnect the same text shows again.
    ASSERT_TRUE (rig.connect());
    splash (true, "Back in ten minutes");
    EXPECT_TRUE (box.isVisible());
}

TEST (MainEditor, TooltipWindowAndScheduleFollowSettingsAndAccount)
{
    EditorRig rig;
    rig.settings().setValue ("showTooltips", "yes");
    auto& editor = rig.open();
    EXPECT_NE (editor.getTooltipWindow(), nullptr);
    {
        MessageCounter counter (rig.settings());
        rig.settings().setValue ("showTooltips", "no");
        ASSERT_TRUE (counter.waitFor (UserSettings::updatedMessage));
    }
    EXPECT_EQ (editor.getTooltipWindow(), nullptr);

    // Not a subscriber: the SCHEDULE content is disabled and dimmed.
    rig.tick();
    EXPECT_FALSE (editor.getScheduleComp().isEnabled());
    EXPECT_NEAR (editor.getScheduleComp().getAlpha(), 0.7f, 0.01f);
    auto account = rig.session().getAccountInfo();
    account.subscriber = true;
    rig.session().setAccountInfo (account);
    rig.tick();
    EXPECT_TRUE (editor.getScheduleComp().subscriber);
    EXPECT_TRUE (editor.getScheduleComp().isEnabled());
    EXPECT_NEAR (editor.getScheduleComp().getAlpha(), 1.0f, 0.01f);
}
}
