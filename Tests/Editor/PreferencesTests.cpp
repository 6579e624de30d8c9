/*
 * Works the settings tab of a real editor through its own controls and compares what reaches the
 * stored settings, the desktop scale, the log file and the tab's texts. Changes are made with
 * synchronous notifications, so a stored value can be read on the next line. What goes through the
 * message queue is pumped or polled first. The account texts are tested twice, as plain functions
 * on hand-made data and as the tab shows them once it becomes visible. The last test takes the
 * same data the whole way, from a web reply through a log-in and the session into the tab.
 */
#include "EditorRig.h"
#include "MessagePump.h"
#include "WebEnvironment.h"
#include "WebStandInProcess.h"
#include "WebTestSupport.h"

#include <gtest/gtest.h>

namespace rkw::test
{
namespace
{
// Flips the switch and runs its listeners before returning. triggerClick would only post the
// click, and a setting read straight afterwards would still hold the old value.
void click (juce::Button& b)
{
    b.setToggleState (! b.getToggleState(), juce::sendNotificationSync);
}
}

TEST (Preferences, SwitchesAndCombosWriteTheirSettings)
{
    EditorRig rig;
    auto& prefs = rig.open().getSettingsTab();
    flushMessages();

    // The toggles are held by reference, so a row is usable only while the rig's editor is open.
    struct Row
    {
        juce::ToggleButton& toggle;
        const char* key;
        const char* initially;
    };
    // The third column is what a fresh rig must show before anything has been clicked.
    const Row rows[] = {
        { prefs.getFavouritesAlertToggle(), "watchAudioAlert", "no" },
        { prefs.getBounceAlertToggle(), "bounceCompleteAudioAlert", "no" },
        { prefs.getSyncAlertToggle(), "detectFTRT", "yes" },
        { prefs.getTooltipsToggle(), "showTooltips", "yes" },
        { prefs.getIdleToggle(), "enableIdleTimeout", "yes" },
        { prefs.getCustomServerToggle(), "setServerAddr", "no" },
        { prefs.getLoggingToggle(), "logToFile", "no" },
    };
    // Two clicks take each switch away from its default and back. "detectFTRT" starts on, stores
    // "no" after the first click and "yes" after the second, so a row leaves the settings as the
    // next one expects them.
    for (auto& row : rows)
    {
        const bool on = juce::String (row.initially) == "yes";
        EXPECT_EQ (row.toggle.getToggleState(), on) << row.key;
        click (row.toggle);
        EXPECT_EQ (rig.settings().getValue (row.key), on ? "no" : "yes") << row.key;
        click (row.toggle);
        EXPECT_EQ (rig.settings().getValue (row.key), row.initially) << row.key;
    }

    // The combos store the chosen item id.
    prefs.getIdleBox().setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (rig.settings().getIntValue ("userTimeout"), 5);
    // The setting holds 5 while the box reads "25 min": the stored number is a position in the
    // list, not a number of minutes.
    EXPECT_EQ (prefs.getIdleBox().getText(), "25 min");
    prefs.getUiSizeBox().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (rig.settings().getIntValue ("uiSize"), 3);
    prefs.getUiSizeBox().setSelectedId (2, juce::sendNotificationSync);
    flushMessages();
    // The global scale belongs to the whole process. Ending on id 2, which gives 1.0, also keeps
    // the enlarged size out of tests that run later.
    EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.0f);
}

TEST (Preferences, CustomServerFieldsAndLogFile)
{
    EditorRig rig;
    auto& prefs = rig.open().getSettingsTab();
    // Reads the four states afresh at each call, so one comparison shows that the address, the
    // port and their captions are switched together.
    auto fields = [&] {
        return std::vector<bool> { prefs.getServerAddressLabel().isEnabled(), prefs.getServerAddressCaption().isEnabled(),
                                   prefs.getServerPortLabel().isEnabled(), prefs.getServerPortCaption().isEnabled() };
    };
    EXPECT_EQ (fields(), std::vector<bool> (4, false));
    click (prefs.getCustomServerToggle());
    EXPECT_EQ (fields(), std::vector<bool> (4, true));
    click (prefs.getCustomServerToggle());
    EXPECT_EQ (fields(), std::vector<bool> (4, false));

    prefs.getServerAddressLabel().setText ("  10.0.0.7 ", juce::sendNotificationSync);
    // Blanks around the text are dropped before it is stored.
    EXPECT_EQ (rig.settings().getValue ("serverAddr"), "10.0.0.7");
    prefs.getServerPortLabel().setText (" 70x1", juce::sendNotificationSync);
    // The port is trimmed but not checked as a number: "70x1" is stored as typed, so a reader of
    // this setting has to cope with text that is no port.
    EXPECT_EQ (rig.settings().getValue ("serverPort"), "70x1");

    // Logging switches the file label; a chosen file is stored and shown,
    // a cancelled choice changes nothing.
    EXPECT_FALSE (prefs.getLogFileLabel().isEnabled());
    click (prefs.getLoggingToggle());
    EXPECT_TRUE (prefs.getLogFileLabel().isEnabled());
    const auto before = rig.settings().getValue ("logFileName");
    // An empty File stands for a chooser that was closed without a choice.
    prefs.logFileChosen (juce::File());
    EXPECT_EQ (rig.settings().getValue ("logFileName"), before);
    const juce::TemporaryFile chosen (".txt");
    prefs.logFileChosen (chosen.getFile());
    EXPECT_EQ (rig.settings().getValue ("logFileName"), chosen.getFile().getFullPathName());
    EXPECT_EQ (prefs.getLogFileLabel().getText(), chosen.getFile().getFullPathName());
    juce::Logger::writeToLog ("preferences test line");
    // The line is polled for, since the logger need not have written it by the time writeToLog
    // returns.
    EXPECT_TRUE (pumpUntil ([&] { return chosen.getFile().loadFileAsString().contains ("preferences test line"); }, 5000));
    // The temporary file was declared after the rig and is deleted before it, so logging is
    // switched off while the file still exists.
    click (prefs.getLoggingToggle());

    // "..." opens the chooser without a modal loop.
    prefs.getLogFileButton().triggerClick();
    // The click is only posted, so the chooser exists no earlier than the next run of the message
    // loop.
    ASSERT_TRUE (pumpUntil ([&] { return prefs.getOpenChooser() != nullptr; }, 3000));
}

TEST (Preferences, AccountTextAndTimeBank)
{
    rkw::AccountInfo account;
    // Without subscriptions the text has no leading newline, unlike the entries below, which each
    // begin with one.
    EXPECT_EQ (Settings::accountSummary (account), "No Subscriptions\n");

    rkw::SubscriptionInfo studio;
    studio.name = "Studio Plan";
    studio.level = "Zelvane";
    studio.devices = 2;
    // No level and no device count are set here, and the expected text has no lines for them.
    rkw::SubscriptionInfo plain;
    plain.name = "Mastering";
    account.subscriptions = { studio, plain };
    EXPECT_EQ (Settings::accountSummary (account),
               "\nSubscription:  Studio Plan\n  Level:  Zelvane\n  Devices:  2\n\nSubscription:  Mastering\n");

    // Each pair is a product id and a time in seconds, shown in minutes to one decimal: 90 gives
    // "1.5 min" and 499999 gives "8333.3 min". From 500000 on, a word replaces the number, so the
    // two large values sit on either side of that limit.
    account.timeBanks = { { 12, 90 }, { 14195, 499999 }, { 44907, 500000 }, { 7, 60 }, { 8, 120 } };
    auto unitNamed = [] (int equipId, int prodId, const char* name) {
        ClientAudio::equip_info info;
        info.set_equip_id (equipId);
        info.set_prod_id (prodId);
        info.set_long_name (name);
        info.set_model ("MODEL");
        return std::make_shared<rkw::Equip> (info, false);
    };
    // The keys are equipment ids, while the time banks carry product ids: bank 8 finds "Zeta EQ"
    // under key 5. Product 44907 has a unit too, yet the row says "Quillmoor Chain", so the fixed
    // chain names win over a unit's name. Product 12 has neither and falls back to its number.
    std::map<int, std::shared_ptr<rkw::Equip>> units;
    units[3] = unitNamed (3, 44907, "Chain Unit");
    units[4] = unitNamed (4, 7, "alpha Comp");
    units[5] = unitNamed (5, 8, "Zeta EQ");
    const auto rows = Settings::timeBankRowsFor (account, units);
    const std::vector<std::pair<juce::String, juce::String>> expected = {
        { "Dunmarrow Chain", "8333.3 min" }, { "Product 12", "1.5 min" }, { "Quillmoor Chain", "Ravelle" },
        { "Zeta EQ", "2.0 min" },            { "alpha Comp", "1.0 min" },
    };
    // The order is by name with capitals before small letters, which puts "Zeta EQ" ahead of
    // "alpha Comp".
    EXPECT_EQ (rows, expected);
}

TEST (Preferences, TabShowsTheAccountWhenItBecomesVisible)
{
    EditorRig rig;
    rkw::AccountInfo account;
    rkw::SubscriptionInfo studio;
    studio.name = "Studio Plan";
    studio.level = "Zelvane";
    studio.devices = 2;
    account.subscriptions = { studio };
    account.timeBanks = { { 12, 90 } };
    // The account is in the session before the editor exists, so the tab has to fetch it when it
    // is shown and cannot rely on a change message.
    rig.session().setAccountInfo (account);
    auto& editor = rig.open();
    auto& prefs = editor.getSettingsTab();
    editor.getTabs().setCurrentTabIndex (5);
    EXPECT_TRUE (prefs.getAccountText().getText().contains ("Subscription:  Studio Plan"));
    // Stops the test on a wrong size, because the next line indexes the first row.
    ASSERT_EQ (prefs.getTimeBankRows().size(), 1u);
    EXPECT_EQ (prefs.getTimeBankRows()[0].second, "1.5 min");
    EXPECT_EQ (prefs.getNumRows(), 1);
}

TEST (Preferences, LayoutOfTheOptionsColumn)
{
    EditorRig rig;
    auto& prefs = rig.open().getSettingsTab();
    // setSize lays the children out before it returns, so the bounds can be read without pumping
    // messages.
    prefs.setSize (1280, 816);
    EXPECT_EQ (prefs.getUiSizeBox().getBounds(), juce::Rectangle<int> (135, 135, 120, 30));
    EXPECT_EQ (prefs.getIdleToggle().getBounds(), juce::Rectangle<int> (135, 365, 310, 30));
    EXPECT_EQ (prefs.getIdleBox().getBounds(), juce::Rectangle<int> (449, 367, 90, 30));
    EXPECT_EQ (prefs.getServerPortLabel().getBounds(), juce::Rectangle<int> (225, 475, 120, 20));
    EXPECT_EQ (prefs.getLogFileLabel().getBounds(), juce::Rectangle<int> (225, 550, 245, 25));
    EXPECT_EQ (prefs.getLogFileButton().getBounds(), juce::Rectangle<int> (480, 550, 25, 25));

    // 600 px wide: a 100 px working area.
    prefs.setSize (600, 816);
    EXPECT_EQ (prefs.getUiSizeBox().getX(), 100);
    EXPECT_EQ (prefs.getBounceAlertToggle().getWidth(), 370);
    EXPECT_EQ (prefs.getServerAddressLabel().getWidth(), 120);
    // With no room left the label's width ends at 0 instead of going negative, and the button
    // moves to the column's left edge at 100.
    EXPECT_EQ (prefs.getLogFileLabel().getWidth(), 0);
    EXPECT_EQ (prefs.getLogFileButton().getX(), 100);
}

// The account panel from a real log-in: the stand-in's reply through the
// session to the tab, shown when the tab becomes visible.
TEST (Preferences, AccountPanelAfterALogIn)
{
    EditorRig rig;
    // The simulator's port goes into both address pairs, so whichever pair the session picks leads
    // to the simulator.
    const auto port = juce::String (rig.simulator().port());
    WebStandInProcess standIn (scriptWith (
        R"("subscriptions": [ { "name": "Studio Plan", "prod_id": 5, "var_id": 1,
                                "options": [ "Subscription Level: Zelvane", "Number Of Devices: 2" ] } ],
           "time_bank": [ { "prod_id": 14195, "time": 500000 }, { "prod_id": 999, "time": 90 } ])",
        R"("servers": [ { "name": "Simulator", "address": "127.0.0.1", "port": )" + port
            + R"(, "aws_address": "127.0.0.1", "aws_port": )" + port + " } ]"));
    ASSERT_TRUE (standIn.isRunning());
    WebEnvironment environment (standIn.baseUrl(), serviceCredential);
    rig.settings().setServerList (json (R"([ { "name": "Simulator", "address": "127.0.0.1", "port": )" + port
                                        + R"(, "aws_address": "127.0.0.1", "aws_port": )" + port + " } ])"));
    rig.settings().setValue ("email", userEmail);
    // The password setting holds Base64 text, not the plain password.
    rig.settings().setValue ("password", juce::Base64::toBase64 (userPassword));
    auto& editor = rig.open();
    // The counter must listen before the click, or a quick connection could go by uncounted.
    MessageCounter messages (rig.session());
    editor.getConnectionTab().getConnectButton().triggerClick();
    ASSERT_TRUE (messages.waitFor (rkw::Session::serverConnectedMessage, 1, 12000));

    editor.getTabs().setCurrentTabIndex (5);
    auto& prefs = editor.getSettingsTab();
    EXPECT_EQ (prefs.getAccountText().getText(),
               "\nSubscription:  Studio Plan\n  Level:  Zelvane\n  Devices:  2\n");
    // 500000 is exactly the limit and already shows the word. Product 999 is known by no name, and
    // its 90 seconds make 1.5 minutes.
    const std::vector<std::pair<juce::String, juce::String>> expected = { { "Dunmarrow Chain", "Ravelle" },
                                                                          { "Product 999", "1.5 min" } };
    EXPECT_EQ (prefs.getTimeBankRows(), expected);
    savePicture (editor, "preferences-account");
    ASSERT_TRUE (rig.disconnect());
}
}
