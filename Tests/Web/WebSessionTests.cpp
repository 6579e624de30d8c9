#include "DataPaths.h"
#include "MainProcessor.h"
#include "MessagePump.h"
#include "RackSimulator.h"
#include "Scenario.h"
#include "WebStandInProcess.h"
#include "WebTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace rkw
{
namespace
{
// Keeps every broadcast in order, repeats included, so a test can tell one "connect failed" from
// two. The lock covers both adding and counting, so the log does not depend on which thread
// delivers a message.
class MessageLog : public juce::ActionListener
{
public:
    void actionListenerCallback (const juce::String& message) override
    {
        const juce::ScopedLock sl (lock);
        messages.add (message);
    }
    int count (const juce::String& message) const
    {
        const juce::ScopedLock sl (lock);
        int n = 0;
        for (auto& m : messages)
            n += m == message ? 1 : 0;
        return n;
    }

private:
    juce::CriticalSection lock;
    juce::StringArray messages;
};

// The product's web configuration comes from the environment; these tests
// point it at a stand-in for their own life.
class WebEnvironment
{
public:
    WebEnvironment (const juce::String& url, const juce::String& credential)
    {
        ::setenv ("RACKWEAVE_WEB_URL", url.toRawUTF8(), 1);
        ::setenv ("RACKWEAVE_WEB_CREDENTIAL", credential.toRawUTF8(), 1);
    }
    // The variables are removed, not put back to earlier values. Anything a test set by hand
    // before creating this object is gone once it is destroyed.
    ~WebEnvironment()
    {
        ::unsetenv ("RACKWEAVE_WEB_URL");
        ::unsetenv ("RACKWEAVE_WEB_CREDENTIAL");
    }
};

SessionOptions startupWithServerList()
{
    SessionOptions o;
    o.rackReleaseWaitMs = 10;
    o.onStartup = [] (Session& s) { s.serverListJob(); };
    return o;
}

// Writes through a settings object that lives just for this call. The log-in test calls it before
// its processor exists and again after the processor has gone, so two settings objects are not in
// use side by side.
void setLogFile (const juce::File& file, bool on)
{
    UserSettings settings;
    settings.setValue ("logToFile", on ? "yes" : "no");
    settings.setValue ("logFileName", file.getFullPathName());
}

TEST (WebSession, LogInThroughTheStandInReachesConnectedAtTheSimulator)
{
    auto simulator = std::make_unique<sim::RackSimulator> (sim::Scenario::fromFile (sim::Scenario::defaultPath()));
    // Port 0 lets the system pick a free port, so the real number can be read only after start and
    // is then written into the server list below.
    simulator->start (0);
    const auto port = juce::String (simulator->port());
    // Both address pairs name the simulator, so the log-in ends there whichever route the session
    // takes.
    test::WebStandInProcess standIn (test::scriptWith (
        {}, R"("servers": [ { "name": "Simulator", "address": "127.0.0.1", "port": )" + port
                + R"(, "aws_address": "127.0.0.1", "aws_port": )" + port + " } ]"));
    ASSERT_TRUE (standIn.isRunning());
    WebEnvironment environment (standIn.baseUrl(), test::serviceCredential);
    // Declared outside the inner block so that the file is still there to be searched after the
    // processor has been destroyed.
    const juce::TemporaryFile logFile (".txt");
    setLogFile (logFile.getFile(), true);

    {
        MainProcessor processor (startupWithServerList());
        processor.prepareToPlay (48000.0, 512);
        auto& session = processor.getSession();
        auto& settings = session.getUserSettings();
        MessageLog messages;
        session.addActionListener (&messages);

        // The start-up job has fetched the list that points at the simulator.
        ASSERT_TRUE (test::pumpUntil ([&] {
            const auto entries = settings.getServerEntries();
            // Comparing the port as well as the count tells the fetched list from a one-entry list
            // that was already in the settings.
            return entries.size() == 1 && entries[0].port == simulator->port();
        }, 5000));
        settings.setValue ("server", 0);
        settings.setValue ("email", test::userEmail);

        // A wrong password first: the text and "connect failed" reach the editor side.
        settings.setValue ("password", juce::Base64::toBase64 ("not it"));
        session.connectToServer();
        ASSERT_TRUE (test::pumpUntil ([&] { return messages.count ("connect failed") == 1; }, 12000));
        EXPECT_EQ (session.getConnectionStatusText(), "Cannot connect to website, unauthorized access");
        EXPECT_EQ (session.getConnectionState(), 0);
        // The site's refusal must end the attempt before the audio server is contacted at all.
        EXPECT_EQ (simulator->acceptedConnections(), 0);

        settings.setValue ("password", juce::Base64::toBase64 (test::userPassword));
        session.connectToServer();
        ASSERT_TRUE (test::pumpUntil ([&] {
            return session.getConnectionStatusText() == "Connected" && session.getConnectionState() == 2;
        }, 12000)) << session.getConnectionStatusText();
        EXPECT_TRUE (simulator->isGranted());
        // The log covers both attempts, so a count still at 1 means the second log-in added no
        // failure.
        EXPECT_EQ (messages.count ("connect failed"), 1);
        // The broadcast may be delivered later than the state change, so it gets its own wait.
        EXPECT_TRUE (test::pumpUntil ([&] { return messages.count ("server connected") == 1; }, 3000));
        const auto account = session.getAccountInfo();
        EXPECT_TRUE (account.auth);
        EXPECT_TRUE (account.entitled);
        EXPECT_EQ (account.deviceId, juce::SystemStats::getUniqueDeviceID());

        const auto requests = standIn.requests();
        // The three are the server list, the refused log-in and the accepted one, which makes
        // index 2 the successful request.
        ASSERT_EQ (requests.size(), 3u);
        EXPECT_EQ (requests[0].path, "/wp-json/rkw/v1/servers");
        EXPECT_EQ (requests[2].path, "/wp-json/rkw/v1/user");
        for (auto& r : requests)
            EXPECT_TRUE (r.rawHeaders.contains ("Authorization:Basic " + juce::Base64::toBase64 (test::serviceCredential)));

        session.disconnectFromServer();
        ASSERT_TRUE (test::pumpUntil ([&] { return session.getConnectionState() == 0; }, 5000));
        // The loss job's last line, once the logger has flushed it to the file.
        EXPECT_TRUE (test::pumpUntil (
            [&] { return logFile.getFile().loadFileAsString().contains ("connection lost complete"); }, test::failAfterMs));
        // The log is declared after the processor and so is destroyed before it. Without this line
        // the session would keep a pointer to a dead listener.
        session.removeActionListener (&messages);
    }
    // The setting outlasts this test. Left on, later processors would go on logging to a temporary
    // file that is about to be deleted.
    setLogFile (logFile.getFile(), false);

    const auto log = logFile.getFile().loadFileAsString();
    EXPECT_TRUE (log.contains ("connecting to audio server, addr: 127.0.0.1, port: " + port));
    EXPECT_TRUE (log.contains ("session, connect, Cannot connect to website, unauthorized access"));
    // The settings hold the password as base64, so the log is searched for the plain text, the
    // base64 and its URL-escaped form. The rejected password and the service credential must be
    // absent too.
    const auto b64 = juce::Base64::toBase64 (test::userPassword);
    for (auto& secret : { juce::String (test::userPassword), b64, juce::URL::addEscapeChars (b64, true),
                          juce::Base64::toBase64 ("not it"), juce::String ("not it"), juce::String (test::serviceCredential),
                          juce::Base64::toBase64 (test::serviceCredential) })
        EXPECT_FALSE (log.contains (secret)) << secret;
}

// The demo's path: a fresh profile, the demo script beside the simulator.
TEST (WebSession, DemoAccountOnAFreshProfileConnects)
{
    auto simulator = std::make_unique<sim::RackSimulator> (sim::Scenario::fromFile (sim::Scenario::defaultPath()));
    simulator->start (0);
    // Deleted before the processor is built, so its session starts without settings left by an
    // earlier test.
    DataPaths::userSettingsFile().deleteFile();
    ::setenv ("RACKWEAVE_WEB_CREDENTIAL", "demo-client:demo-only", 1);
    // The simulator has to be running by now, because its port fills the RACKSIM_PORT placeholder
    // in the demo script.
    test::WebStandInProcess standIn (juce::File (RKW_WEB_DEMO_SCRIPT),
                                     { "RACKSIM_PORT=" + juce::String (simulator->port()) });
    ASSERT_TRUE (standIn.isRunning());
    WebEnvironment environment (standIn.baseUrl(), "demo-client:demo-only");

    MainProcessor processor (startupWithServerList());
    processor.prepareToPlay (48000.0, 512);
    auto& session = processor.getSession();
    auto& settings = session.getUserSettings();
    // No "server" value is set in this test. The selection has to come from the defaults of a
    // fresh profile together with the fetched list.
    ASSERT_TRUE (test::pumpUntil ([&] {
        const auto server = settings.getSelectedServer();
        return server.has_value() && server->port == simulator->port();
    }, 5000));
    settings.setValue ("email", "demo@rackweave.test");
    settings.setValue ("password", juce::Base64::toBase64 ("demo"));
    session.connectToServer();
    ASSERT_TRUE (test::pumpUntil ([&] { return session.getConnectionState() == 2; }, 12000))
        << session.getConnectionStatusText();
    EXPECT_EQ (session.getConnectionStatusText(), "Connected");
    EXPECT_TRUE (simulator->isGranted());
    EXPECT_DOUBLE_EQ (session.getAccountInfo().credits, 100.0);
    session.disconnectFromServer();
    ASSERT_TRUE (test::pumpUntil ([&] { return session.getConnectionState() == 0; }, 5000));
}

TEST (WebSession, DestroyingTheSessionDropsARequestThatNeverAnswers)
{
    // The log-in route accepts the request and records it but never replies, which holds the
    // session's job in the middle of its request.
    test::WebStandInProcess standIn (test::scriptWith ({}, R"("routes": { "user": { "hang": true } })"));
    ASSERT_TRUE (standIn.isRunning());
    WebEnvironment environment (standIn.baseUrl(), test::serviceCredential);
    juce::uint32 destroyMs = 0;
    {
        SessionOptions options;
        options.rackReleaseWaitMs = 10;
        auto processor = std::make_unique<MainProcessor> (options);
        auto& session = processor->getSession();
        session.getUserSettings().setValue ("email", test::userEmail);
        session.getUserSettings().setValue ("password", juce::Base64::toBase64 (test::userPassword));
        session.connectToServer();
        // Waiting for the recorded request proves that it is in flight. Destroying the processor
        // any sooner might only test dropping a job that had not begun.
        ASSERT_TRUE (test::pumpUntil ([&] { return standIn.requests().size() == 1; }, 5000));
        ASSERT_TRUE (test::pumpUntil ([&] { return session.getConnectionStatusText() == "Authorizing..."; }, 1000));
        const auto started = juce::Time::getMillisecondCounter();
        // Held by pointer so that the destruction can be timed on its own. The session and
        // settings references are dead from here on.
        processor.reset();
        destroyMs = juce::Time::getMillisecondCounter() - started;
    }
    // Well inside the session's wait for its pool and the 10 s request time-out.
    EXPECT_LT (destroyMs, 2500u);
}

TEST (WebSession, CreateAccountAndDialogText)
{
    test::WebStandInProcess standIn (test::scriptWith());
    ASSERT_TRUE (standIn.isRunning());
    WebEnvironment environment (standIn.baseUrl(), test::serviceCredential);
    SessionOptions options;
    options.rackReleaseWaitMs = 10;
    MainProcessor processor (options);
    auto& session = processor.getSession();
    MessageLog messages;
    session.addActionListener (&messages);

    session.createAccount ("new.user@example.org");
    ASSERT_TRUE (test::pumpUntil ([&] { return messages.count ("account created") == 1; }, 12000));
    EXPECT_EQ (session.getAccountStatusText(), "Account successfully created.  Password email sent.");
    // Success stores the new address as the log-in email and leaves the password empty, since the
    // new one is sent by email.
    EXPECT_EQ (session.getUserSettings().getValue ("email"), "new.user@example.org");
    EXPECT_EQ (session.getUserSettings().getValue ("password"), "");
    session.removeActionListener (&messages);
}
}
}
