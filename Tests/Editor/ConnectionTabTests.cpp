#include "DataPaths.h"
#include "EditorRig.h"
#include "KeyringSession.h"
#include "MessagePump.h"
#include "SecretServiceCredentialStore.h"
#include "WebEnvironment.h"
#include "WebStandInProcess.h"
#include "WebTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rkw::test
{
namespace
{
// Three racks; the first is the simulator.
void useServers (UserSettings& settings, int simPort, int chosen)
{
    juce::String list = "[";
    const char* names[] = { "Tallowmere", "Dunmarrow", "Quillmoor" };
    for (int i = 0; i < 3; ++i)
        list << (i > 0 ? ", " : "") << "{ \"name\": \"" << names[i] << "\", \"address\": \"127.0.0.1\", \"port\": "
             << (i == 0 ? simPort : closedLoopbackPort()) << ", \"aws_address\": \"127.0.0.1\", \"aws_port\": "
             << (i == 0 ? simPort : closedLoopbackPort()) << " }";
    list << "]";
    settings.setServerList (json (list));
    settings.setValue ("server", chosen);
}

// The stand-in's account with this password setting (Base64, as stored), on
// the three racks.
void useAccount (EditorRig& rig, const juce::String& passwordSetting)
{
    useServers (rig.settings(), rig.simulator().port(), 0);
    rig.settings().setValue ("email", userEmail);
    rig.settings().setValue ("password", passwordSetting);
}

juce::uint32 colourOf (juce::Label& l)
{
    return l.findColour (juce::Label::textColourId).getARGB();
}
}

TEST (ConnectionTab, ConnectAuthorizesConnectsAndDisconnects)
{
    // The log-in reply takes a moment, so "Authorizing..." can be seen.
    WebStandInProcess standIn (scriptWith ({}, R"("routes": { "user": { "delay_ms": 900, "json":
        { "auth": "yes", "ip_addr": "127.0.0.1", "subscriber": "yes" } } })"));
    ASSERT_TRUE (standIn.isRunning());
    WebEnvironment environment (standIn.baseUrl(), serviceCredential);

    EditorRig rig;
    useAccount (rig, juce::Base64::toBase64 (userPassword));
    auto& editor = rig.open();
    auto& tab = editor.getConnectionTab();
    ASSERT_EQ (tab.getServerButtons().size(), 3u);
    EXPECT_EQ (tab.getConnectButton().getButtonText(), "Connect");
    rig.tick();
    EXPECT_EQ (tab.getStatusLabel().getText(), "Not Connected");
    EXPECT_EQ (colourOf (tab.getStatusLabel()), 0x80ffffffu);

    MessageCounter messages (rig.session());
    tab.getConnectButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! tab.getConnectButton().isEnabled(); }, 3000));

    // The editor's own 250 ms timer brings the texts to the tab.
    ASSERT_TRUE (pumpUntil ([&] { return tab.getStatusLabel().getText() == "Authorizing..."; }, 8000));
    EXPECT_FALSE (tab.getConnectButton().isEnabled());
    ASSERT_TRUE (messages.waitFor (rkw::Session::serverConnectedMessage, 1, 12000));
    ASSERT_TRUE (pumpUntil ([&] { return tab.getStatusLabel().getText() == "Connected"; }, 3000));
    EXPECT_EQ (colourOf (tab.getStatusLabel()), 0x80ffffffu);
    EXPECT_EQ (tab.getConnectButton().getButtonText(), "Disconnect");
    EXPECT_TRUE (tab.getConnectButton().isEnabled());
    for (auto& b : tab.getServerButtons())
        EXPECT_FALSE (b->isEnabled());
    ASSERT_TRUE (pumpUntil ([&] { return tab.getRoundTripLabel().getText().startsWith ("Round Trip: "); }, 3000));
    EXPECT_TRUE (tab.getRoundTripLabel().getText().endsWith (" ms"));

    // A second editor opened now shows the connection at once; its radios
    // stay enabled until the next "server connected".
    rig.close();
    auto& second = rig.open();
    auto& secondTab = second.getConnectionTab();
    EXPECT_EQ (secondTab.getConnectButton().getButtonText(), "Disconnect");
    EXPECT_TRUE (secondTab.isTimerRunning());
    for (auto& b : secondTab.getServerButtons())
        EXPECT_TRUE (b->isEnabled());

    secondTab.getConnectButton().triggerClick();
    ASSERT_TRUE (messages.waitFor (rkw::Session::serverDisconnectedMessage, 1, 5000));
    EXPECT_EQ (secondTab.getConnectButton().getButtonText(), "Connect");
    EXPECT_TRUE (secondTab.getConnectButton().isEnabled());
    EXPECT_EQ (secondTab.getRoundTripLabel().getText(), "");
    EXPECT_FALSE (secondTab.isTimerRunning());
    for (auto& b : secondTab.getServerButtons())
        EXPECT_TRUE (b->isEnabled());
}

TEST (ConnectionTab, FailedLogInShowsItsTextInRed)
{
    WebStandInProcess standIn (scriptWith());
    ASSERT_TRUE (standIn.isRunning());
    WebEnvironment environment (standIn.baseUrl(), serviceCredential);
    EditorRig rig;
    useAccount (rig, juce::Base64::toBase64 ("wrong"));
    auto& tab = rig.open().getConnectionTab();

    MessageCounter messages (rig.session());
    tab.getConnectButton().triggerClick();
    ASSERT_TRUE (messages.waitFor ("connect failed", 1, 12000));
    EXPECT_TRUE (tab.getConnectButton().isEnabled());
    EXPECT_EQ (tab.getConnectButton().getButtonText(), "Connect");
    rig.tick();
    EXPECT_NE (tab.getStatusLabel().getText(), "Authorizing...");
    EXPECT_EQ (colourOf (tab.getStatusLabel()), ConnectionTab::errorTextColour) << tab.getStatusLabel().getText();
}

// The demo's second run without a credential store had an empty field: the
// press sends nothing and says what is missing, in red.
TEST (ConnectionTab, AnEmptyPasswordSendsNoLogInAndSaysItIsMissing)
{
    WebStandInProcess standIn (scriptWith());
    ASSERT_TRUE (standIn.isRunning());
    WebEnvironment environment (standIn.baseUrl(), serviceCredential);
    EditorRig rig;
    useAccount (rig, "");
    auto& editor = rig.open();
    auto& tab = editor.getConnectionTab();

    MessageCounter messages (rig.session());
    tab.getConnectButton().triggerClick();
    ASSERT_TRUE (messages.waitFor ("connect failed", 1, 12000));
    rig.tick();
    EXPECT_EQ (tab.getStatusLabel().getText(), "Password missing, enter your password");
    EXPECT_EQ (colourOf (tab.getStatusLabel()), ConnectionTab::errorTextColour);
    for (const auto& request : standIn.requests())
        EXPECT_FALSE (request.path.endsWith ("/user")) << request.formValue ("password");
    EXPECT_EQ (rig.simulator().recordedMessages().size(), 0u);
    EXPECT_TRUE (pumpUntil ([&] { return tab.getConnectButton().isEnabled(); }, failAfterMs));
    savePicture (editor, "connection-password-missing");
}

// The standalone program sets a handed password once the editor exists.
TEST (ConnectionTab, APasswordSetAfterTheTabWasBuiltIsShownMasked)
{
    EditorRig rig;
    // Read before: the tab then finds it known and waits for no answer of the store.
    ASSERT_EQ (rig.settings().getValue ("password"), "");
    auto& tab = rig.open().getConnectionTab();
    EXPECT_EQ (tab.getPasswordLabel().getText(), "");
    rig.settings().setValue ("password", juce::Base64::toBase64 ("demo"));
    EXPECT_TRUE (pumpUntil ([&] { return tab.getPasswordLabel().getText() == "****"; }, failAfterMs))
        << tab.getPasswordLabel().getText();
    EXPECT_EQ (tab.getPasswordLength(), 4);
}

TEST (ConnectionTab, PasswordIsShownMaskedAndKeptUnlessRetyped)
{
    EditorRig rig;
    rig.settings().setValue ("password", juce::Base64::toBase64 ("abcdefgh"));
    rig.settings().setValue ("email", "old@example.org");
    auto& editor = rig.open();
    auto& tab = editor.getConnectionTab();
    auto& label = tab.getPasswordLabel();
    EXPECT_EQ (label.getText(), "********");
    EXPECT_EQ (tab.getPasswordLength(), 8);

    // Opened and left without typing: the stored password stays.
    label.showEditor();
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (label.getCurrentTextEditor()->getPasswordCharacter(), (juce::juce_wchar) '*');
    label.hideEditor (false);
    EXPECT_EQ (rig.settings().getValue ("password"), juce::Base64::toBase64 ("abcdefgh"));
    EXPECT_EQ (label.getText(), "********");

    // A new one is stored and masked by its own length.
    label.showEditor();
    label.getCurrentTextEditor()->setText ("pw 42", false);
    label.hideEditor (false);
    EXPECT_EQ (rig.settings().getValue ("password"), juce::Base64::toBase64 ("pw 42"));
    EXPECT_EQ (label.getText(), "*****");
    rig.tick();
    EXPECT_EQ (tab.getPasswordNote().isVisible(), ! rig.settings().isPasswordSaved());
    EXPECT_EQ (tab.getPasswordNote().getText(), "password kept for this session only");

    // Emptied: no mask, nothing stored.
    label.showEditor();
    label.getCurrentTextEditor()->setText ({}, false);
    label.hideEditor (false);
    EXPECT_EQ (label.getText(), "");
    EXPECT_EQ (rig.settings().getValue ("password"), "");
    rig.tick();
    // Where no store keeps passwords the note stays, so that an empty field
    // after a restart is explained too.
    EXPECT_EQ (tab.getPasswordNote().isVisible(), ! rig.settings().isPasswordSaved());

    // The e-mail is stored lower-cased and trimmed, shown as typed.
    auto& email = tab.getEmailLabel();
    email.showEditor();
    email.getCurrentTextEditor()->setText ("  Ada@Example.ORG ", false);
    email.hideEditor (false);
    EXPECT_EQ (rig.settings().getValue ("email"), "ada@example.org");

    // An account creation empties the password: the new editor shows no mask.
    rig.settings().setValue ("password", juce::Base64::toBase64 ("12345678"));
    rig.close();
    auto& reopened = rig.open();
    EXPECT_EQ (reopened.getConnectionTab().getPasswordLabel().getText(), "********");
    rig.settings().setValue ("password", juce::String());
    reopened.getConnectionTab().actionListenerCallback ("account created");
    EXPECT_EQ (reopened.getConnectionTab().getPasswordLabel().getText(), "");
    EXPECT_EQ (reopened.getConnectionTab().getEmailLabel().getText(), "ada@example.org");
}

TEST (ConnectionTab, BufferItemsFollowTheHostBlock)
{
    EditorRig rig;
    rig.settings().setValue ("delaySize", 2);
    auto& tab = rig.open().getConnectionTab();
    auto& box = tab.getBufferBox();
    flushMessages();
    LogLines log;

    struct Row
    {
        int blockSize;
        bool enabled[6];   // ids 2..7
    };
    const Row rows[] = {
        { 512, { true, true, true, true, true, true } },      // 11.6 ms at 44.1 kHz
        { 14990, { true, true, true, true, true, true } },    // 339.9 ms
        { 14994, { false, true, true, true, true, true } },   // 340.0 ms: as long as the buffer
        { 15435, { false, true, true, true, true, true } },   // 0.35 s
        { 44100, { false, false, false, true, true, true } },  // 1 s
        { 52920, { false, false, false, false, true, true } }, // 1.2 s
    };
    for (auto& row : rows)
    {
        rig.session().setBlockFormat (44100.0, row.blockSize, 0.0f);
        tab.update();
        for (int id = 2; id <= 7; ++id)
            EXPECT_EQ (box.isItemEnabled (id), row.enabled[id - 2]) << row.blockSize << " id " << id;
        if (row.blockSize == 14990)
        {
            EXPECT_EQ (box.getSelectedId(), 2);
        }
    }
    // The 0.35 s block moved the selected 340 ms item to the largest one.
    flushMessages();
    EXPECT_EQ (box.getSelectedId(), 7);
    EXPECT_EQ (rig.settings().getIntValue ("delaySize"), 7);

    // The same block again is logged once.
    const int logged = log.countContaining ("audio buffer (ms): ");
    tab.update();
    tab.update();
    EXPECT_EQ (log.countContaining ("audio buffer (ms): "), logged);
}

TEST (ConnectionTab, ServerRadiosAndTheEmptyList)
{
    EditorRig rig;
    useServers (rig.settings(), rig.simulator().port(), 2);
    {
        auto& tab = rig.open().getConnectionTab();
        const auto& buttons = tab.getServerButtons();
        ASSERT_EQ (buttons.size(), 3u);
        EXPECT_TRUE (buttons[2]->getToggleState());
        EXPECT_EQ (buttons[0]->getBounds(), juce::Rectangle<int> (150, 304, 120, 20));
        EXPECT_EQ (tab.getRackCaption().getBounds(), juce::Rectangle<int> (38, 301, 100, 25));
        EXPECT_EQ (tab.getConnectButton().getBounds(), juce::Rectangle<int> (140, 393, 150, 30));
        buttons[0]->triggerClick();
        flushMessages();
        EXPECT_EQ (rig.settings().getIntValue ("server"), 0);
        EXPECT_TRUE (buttons[0]->getToggleState());
        EXPECT_FALSE (buttons[2]->getToggleState());
    }

    // No entries at all: the tab is laid out below the format box.
    rig.close();
    rig.settings().setServerList (json ("[]"));
    auto& tab = rig.open().getConnectionTab();
    EXPECT_TRUE (tab.getServerButtons().empty());
    EXPECT_EQ (tab.getRackCaption().getBounds(), juce::Rectangle<int> (38, 301, 100, 25));
    EXPECT_EQ (tab.getConnectButton().getBounds(), juce::Rectangle<int> (140, 329, 150, 30));
}

// The connect button's disconnect never waits long on the message thread,
// even when the server has stopped reading while audio is queued for it.
TEST (ConnectionTab, DisconnectStaysShortWhenTheServerStopsReading)
{
    EditorRig rig ({ false, true });
    auto& tab = rig.open().getConnectionTab();
    auto& processor = dynamic_cast<MainProcessor&> (rig.session().getParameterStore().processor);
    rkw::sim::SimFault stall;
    stall.action = rkw::sim::SimFault::Action::stopReading;
    rig.simulator().setFault (stall);
    HostAudio audio (processor);
    ASSERT_TRUE (pumpUntil ([&] { return audio.blocks() > 100; }, 10000));
    ASSERT_EQ (rig.session().getConnectionState(), 2);

    MessageCounter messages (rig.session());
    const auto started = juce::Time::getMillisecondCounter();
    tab.buttonClicked (&tab.getConnectButton());
    const auto tookMs = juce::Time::getMillisecondCounter() - started;
    EXPECT_LT (tookMs, 3000u);
    ASSERT_TRUE (messages.waitFor (rkw::Session::serverDisconnectedMessage, 1, 5000));
    // The broadcast reaches each listener in a message of its own: the tab's
    // may come after the counter's.
    EXPECT_TRUE (pumpUntil ([&] { return tab.getConnectButton().getButtonText() == "Connect"; }, rkw::test::failAfterMs))
        << tab.getConnectButton().getButtonText();
}

TEST (ConnectionTab, WithoutACredentialStoreTheEmptyFieldAfterARestartSaysWhy)
{
    // No session bus: passwords live in memory only, so a restart finds none.
    const auto bus = juce::SystemStats::getEnvironmentVariable ("DBUS_SESSION_BUS_ADDRESS", {});
    const auto runtime = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
    unsetenv ("DBUS_SESSION_BUS_ADDRESS");
    unsetenv ("XDG_RUNTIME_DIR");
    {
        EditorRig rig;
        auto& editor = rig.open();
        auto& tab = editor.getConnectionTab();
        rig.tick();
        EXPECT_EQ (tab.getPasswordLabel().getText(), "");
        EXPECT_TRUE (tab.getPasswordNote().isVisible());
        EXPECT_EQ (tab.getPasswordNote().getText(), "password kept for this session only");
        EXPECT_TRUE (tab.getLocalBounds().contains (tab.getPasswordNote().getBounds()));
        savePicture (editor, "connection-password-not-kept");
    }
    if (bus.isNotEmpty())
        setenv ("DBUS_SESSION_BUS_ADDRESS", bus.toRawUTF8(), 1);
    if (runtime.isNotEmpty())
        setenv ("XDG_RUNTIME_DIR", runtime.toRawUTF8(), 1);
}

TEST (ConnectionTab, HungKeyringInPrivateSession)
{
    if (KeyringSession::inside())
        GTEST_SKIP();
    juce::String output;
    EXPECT_TRUE (KeyringSession::rerunInside ("ConnectionTabInKeyring.*", output)) << output;
}

TEST (ConnectionTabInKeyring, AHungKeyringNeverHoldsTheTabAndThePasswordArrivesLater)
{
    if (! KeyringSession::inside())
        GTEST_SKIP() << "runs inside the session that ConnectionTab.HungKeyringInPrivateSession starts";
    ASSERT_TRUE (KeyringSession::awaitSecretService()) << "the keyring daemon never took the Secret Service's name";
    {
        // Stored while the keyring answers, under the account of the session's settings.
        SecretServiceCredentialStore store;
        juce::String error;
        ASSERT_TRUE (store.store (DataPaths::userSettingsFile().getFullPathName(), juce::Base64::toBase64 ("abcdefgh"),
                                  error))
            << error;
    }
    StoppedSecretService stopped;
    ASSERT_TRUE (stopped.isStopped()) << "no Secret Service process to stop";

    EditorRig rig;
    const auto started = juce::Time::getMillisecondCounter();
    auto& editor = rig.open();
    auto& tab = editor.getConnectionTab();
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 3000u) << "the tab waited on the keyring";
    EXPECT_EQ (tab.getPasswordLabel().getText(), "");
    // The other tabs' settings are there meanwhile.
    EXPECT_EQ (tab.getBufferBox().getSelectedId(), rig.settings().getIntValue ("delaySize"));

    stopped.resume();
    ASSERT_TRUE (pumpUntil ([&] { return tab.getPasswordLabel().getText() == "********"; }, 25000))
        << "the password never arrived";
    EXPECT_EQ (tab.getPasswordLength(), 8);
    rig.tick();
    EXPECT_FALSE (tab.getPasswordNote().isVisible());
    EXPECT_EQ (rig.settings().getValue ("password"), juce::Base64::toBase64 ("abcdefgh"));
}
}

namespace rkw::test
{
namespace
{
double luminance (juce::Colour c)
{
    auto channel = [] (juce::uint8 v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

double contrast (juce::Colour a, juce::Colour b)
{
    const double la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

// The lowest contrast of the colour against what the editor paints behind
// the label (the label hidden while the background is taken).
double lowestContrastBehind (MainEditor& editor, juce::Label& label, juce::Colour colour)
{
    label.setVisible (false);
    const auto area = editor.getLocalArea (label.getParentComponent(), label.getBounds());
    const auto background = editor.createComponentSnapshot (area, true, 1.0f);
    label.setVisible (true);
    double lowest = 100.0;
    for (int y = 0; y < background.getHeight(); ++y)
        for (int x = 0; x < background.getWidth(); ++x)
            lowest = std::min (lowest, contrast (colour, background.getPixelAt (x, y)));
    return lowest;
}

// Pixels of the label's area in the picture drawn in (nearly) the colour.
int pixelsInColour (const juce::Image& picture, MainEditor& editor, juce::Label& label, juce::Colour colour)
{
    const auto area = editor.getLocalArea (label.getParentComponent(), label.getBounds());
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = picture.getPixelAt (x, y);
            n += std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen())
                         + std::abs (p.getBlue() - colour.getBlue()) < 24 ? 1 : 0;
        }
    return n;
}
}

// A connection the server drops reads as lost, on the tab and in the status
// line, in a colour that stands out of the dark background; the user's own
// Disconnect stays the quiet "Not Connected".
TEST (ConnectionTab, ALostConnectionIsSaidInWordsThatCanBeRead)
{
    EditorRig rig ({ false, true });
    auto& editor = rig.open();
    auto& tab = editor.getConnectionTab();
    ASSERT_EQ (rig.session().getConnectionState(), 2);

    MessageCounter messages (rig.session());
    rig.simulator().closeConnection();
    ASSERT_TRUE (messages.waitFor (rkw::Session::serverDisconnectedMessage, 1, failAfterMs));
    // Each listener hears the broadcast in a message of its own.
    ASSERT_TRUE (pumpUntil ([&] { return tab.getConnectButton().getButtonText() == "Connect"; }, failAfterMs));
    rig.tick();
    const juce::String lost = "Connection to Rackweave Simulator lost";
    EXPECT_EQ (tab.getStatusLabel().getText(), lost);
    EXPECT_EQ (colourOf (tab.getStatusLabel()), ConnectionTab::errorTextColour);
    EXPECT_EQ (editor.getStatusLabel().getText(), lost);
    EXPECT_EQ (tab.getConnectButton().getButtonText(), "Connect");
    EXPECT_TRUE (tab.getConnectButton().isEnabled());

    for (auto* label : { &tab.getStatusLabel(), &editor.getStatusLabel() })
    {
        const auto colour = label->findColour (juce::Label::textColourId);
        const double lowest = lowestContrastBehind (editor, *label, colour);
        std::printf ("lowest contrast of #%s on the background behind it: %.2f:1\n", colour.toDisplayString (false).toRawUTF8(), lowest);
        EXPECT_GE (lowest, 4.5) << colour.toDisplayString (false);
    }
    const auto picture = savePicture (editor, "connection-lost");
    EXPECT_GT (pixelsInColour (picture, editor, tab.getStatusLabel(), juce::Colour (ConnectionTab::errorTextColour)), 20);

    ASSERT_TRUE (rig.connect());
    rig.tick();
    EXPECT_EQ (editor.getStatusLabel().getText(), "");
    ASSERT_TRUE (rig.disconnect());
    rig.tick();
    EXPECT_EQ (tab.getStatusLabel().getText(), "Not Connected");
    EXPECT_EQ (colourOf (tab.getStatusLabel()), 0x80ffffffu);
    EXPECT_EQ (editor.getStatusLabel().getText(), "");
    savePicture (editor, "connection-ended-by-user");
}

// A server that takes the socket and never answers: the user can give up at
// once with "Disconnect", or the attempt ends by itself after the grant's
// time-out, and "Connect" is offered again either way.
TEST (ConnectionTab, AnUnansweredConnectionCanBeGivenUpOrEndsByItself)
{
    WebStandInProcess standIn (scriptWith ({}, R"("routes": { "user": { "json":
        { "auth": "yes", "ip_addr": "127.0.0.1", "subscriber": "yes" } } })"));
    ASSERT_TRUE (standIn.isRunning());
    WebEnvironment environment (standIn.baseUrl(), serviceCredential);
    EditorRig::Options options;
    options.adjustOptions = [] (rkw::SessionOptions& o) { o.grantTimeoutMs = 1500; };
    EditorRig rig (options);
    useAccount (rig, juce::Base64::toBase64 (userPassword));
    auto& editor = rig.open();
    auto& tab = editor.getConnectionTab();
    rkw::sim::SimFault silent;
    silent.action = rkw::sim::SimFault::Action::goSilent;

    // Given up by the user.
    rig.simulator().setFault (silent);
    MessageCounter messages (rig.session());
    tab.getConnectButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return rig.session().getConnectionState() == 1; }, failAfterMs));
    ASSERT_TRUE (pumpUntil ([&] { return tab.getConnectButton().isEnabled(); }, failAfterMs));
    EXPECT_EQ (tab.getConnectButton().getButtonText(), "Disconnect");
    EXPECT_EQ (tab.getStatusLabel().getText(), "Connected");
    tab.getConnectButton().triggerClick();
    ASSERT_TRUE (messages.waitFor (rkw::Session::serverDisconnectedMessage, 1, failAfterMs));
    // Each listener hears the broadcast in a message of its own.
    EXPECT_TRUE (pumpUntil ([&] { return tab.getConnectButton().getButtonText() == "Connect"; }, failAfterMs));
    EXPECT_TRUE (tab.getConnectButton().isEnabled());
    rig.tick();
    EXPECT_EQ (tab.getStatusLabel().getText(), "Not Connected");
    ASSERT_TRUE (rig.simulator().waitUntilFree (failAfterMs));

    // Left to the grant's time-out.
    rig.simulator().setFault (silent);
    tab.getConnectButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return rig.session().getConnectionState() == 1; }, failAfterMs));
    ASSERT_TRUE (messages.waitFor (rkw::Session::serverDisconnectedMessage, 2, failAfterMs));
    EXPECT_TRUE (pumpUntil ([&] { return tab.getConnectButton().getButtonText() == "Connect"; }, failAfterMs));
    EXPECT_TRUE (tab.getConnectButton().isEnabled());
    rig.tick();
    EXPECT_EQ (tab.getStatusLabel().getText(), rkw::Session::noGrantText);
    EXPECT_EQ (colourOf (tab.getStatusLabel()), ConnectionTab::errorTextColour);
    EXPECT_EQ (editor.getStatusLabel().getText(), rkw::Session::noGrantText);
    savePicture (editor, "connection-no-answer");
}
}
