/*
 * Supplies the web tests with a recorder for what jobs report, loopback ports and ready-made
 * scripts and configurations. A job gets a Target whose callbacks write into the recorder under
 * one mutex, and the test reads copies back through the accessors under the same mutex. Jobs can
 * therefore report from pool threads while a test is polling. The callbacks point at the recorder,
 * so it must outlive every job that holds its target.
 */
#include "WebTestSupport.h"

#include "InMemoryCredentialStore.h"

#include <gtest/gtest.h>

namespace rkw::test
{
class JobRecorder::UpdateCounter : public juce::ActionListener
{
public:
    void actionListenerCallback (const juce::String& message) override
    {
        if (message == UserSettings::updatedMessage)
            ++count;
    }
    std::atomic<int> count { 0 };
};

JobRecorder::JobRecorder()
{
    userSettings = std::make_unique<UserSettings> (file.getFile(), std::make_shared<InMemoryCredentialStore>(),
                                                   UserSettings::DefaultServers { "127.0.0.1", "127.0.0.1" });
    updates = std::make_unique<UpdateCounter>();
    // Registered before the first values are set, so updates they cause may be counted too.
    // Compare the count with an earlier reading instead of assuming it starts at zero.
    userSettings->addActionListener (updates.get());
    userSettings->setValue ("email", userEmail);
    userSettings->setValue ("password", juce::Base64::toBase64 (userPassword));
}

JobRecorder::~JobRecorder()
{
    // The counter is declared after the settings and so is destroyed first; it has to be
    // unregistered while both still exist.
    userSettings->removeActionListener (updates.get());
}

WebJobs::Target JobRecorder::target()
{
    WebJobs::Target t;
    t.settings = userSettings.get();
    t.setConnectionStatus = [this] (const juce::String& text) {
        std::lock_guard<std::mutex> g (lock);
        status.add (text);
    };
    t.replaceConnectionStatus = [this] (const juce::String& expected, const juce::String& text) {
        std::lock_guard<std::mutex> g (lock);
        // Comparing and adding happen under one lock, so a status set by another thread in between
        // is not covered up. The new text is appended, not written over the old one, which keeps
        // the full sequence for statusTexts.
        if (status[status.size() - 1] == expected)
            status.add (text);
    };
    t.setAccountStatus = [this] (const juce::String& text) {
        std::lock_guard<std::mutex> g (lock);
        accountStatus.add (text);
    };
    t.getAccount = [this] {
        std::lock_guard<std::mutex> g (lock);
        return accountInfo;
    };
    t.setAccount = [this] (const AccountInfo& a) {
        std::lock_guard<std::mutex> g (lock);
        accountInfo = a;
    };
    t.connect = [this] (const juce::String& host, int port, int timeoutMs) {
        auto socket = std::make_unique<juce::StreamingSocket>();
        // Connects before taking the lock, because an attempt can last up to timeoutMs and would
        // otherwise block every accessor. Failed attempts are listed as well.
        const bool ok = socket->connect (host, port, timeoutMs);
        std::lock_guard<std::mutex> g (lock);
        attempts.add (host + ":" + juce::String (port));
        // Keeping the socket holds the connection open for the recorder's life; it would otherwise
        // close as this callback returns.
        if (ok)
            sockets.push_back (std::move (socket));
        return ok;
    };
    t.broadcast = [this] (const juce::String& message) {
        std::lock_guard<std::mutex> g (lock);
        messages.add (message);
    };
    return t;
}

juce::StringArray JobRecorder::statusTexts() const
{
    std::lock_guard<std::mutex> g (lock);
    return status;
}

juce::String JobRecorder::statusText() const
{
    std::lock_guard<std::mutex> g (lock);
    // Before the first status the index is -1, for which StringArray returns an empty string.
    return status[status.size() - 1];
}

juce::StringArray JobRecorder::accountTexts() const
{
    std::lock_guard<std::mutex> g (lock);
    return accountStatus;
}

juce::StringArray JobRecorder::broadcasts() const
{
    std::lock_guard<std::mutex> g (lock);
    return messages;
}

AccountInfo JobRecorder::account() const
{
    std::lock_guard<std::mutex> g (lock);
    return accountInfo;
}

juce::StringArray JobRecorder::connectAttempts() const
{
    std::lock_guard<std::mutex> g (lock);
    return attempts;
}

int JobRecorder::countSettingsUpdated() const
{
    return updates->count.load();
}

void JobRecorder::useServer (const juce::String& host, int port)
{
    // The host goes into the JSON text as it is, so it must not contain quotes or backslashes.
    userSettings->setServerList (json ("[{\"name\": \"Sim\", \"address\": \"" + host + "\", \"port\": " + juce::String (port)
                                       + ", \"aws_address\": \"" + host + "\", \"aws_port\": " + juce::String (port) + "}]"));
    userSettings->setValue ("server", 0);
}

//==============================================================================
RackPortListener::RackPortListener()
{
    // Port 0 asks the system for a free one. Nothing here accepts connections; a client's connect
    // still succeeds because the system completes it for a listening socket.
    socket.createListener (0, "127.0.0.1");
}

int closedLoopbackPort()
{
    juce::StreamingSocket probe;
    probe.createListener (0, "127.0.0.1");
    // Read before close, since a closed socket no longer has a bound port.
    const int port = probe.getBoundPort();
    probe.close();
    return port;
}

juce::var json (const juce::String& text)
{
    juce::var value;
    const auto result = juce::JSON::parse (text, value);
    // EXPECT is used because ASSERT needs a function returning void. After a failure the caller
    // still gets a value, though not a usable one.
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage() << " in " << text;
    return value;
}

WebServiceConfig configFor (const juce::String& baseUrl, const juce::String& credential, int timeoutMs)
{
    WebServiceConfig config;
    // Fields are set directly, without the final slash that fromEnvironment adds, so callers pass
    // an address that already ends in one.
    config.baseUrl = baseUrl;
    config.credential = credential;
    config.requestTimeoutMs = timeoutMs;
    return config;
}

juce::var scriptWith (const juce::String& replyKeys, const juce::String& extraTopLevel, const juce::String& accountKeys)
{
    // The extra keys are bare JSON members without braces or a leading comma. Passing "credits": 5
    // as replyKeys gives { "subscriber": "yes", "credits": 5 }, and an empty argument adds no
    // comma, so the text stays valid.
    juce::String text;
    text << "{ \"credential\": \"" << serviceCredential << "\", "
         << "\"accounts\": [ { \"email\": \"" << userEmail << "\", \"password\": \"" << userPassword << "\", "
         << "\"reply\": { \"subscriber\": \"yes\"" << (replyKeys.isNotEmpty() ? ", " + replyKeys : juce::String()) << " }"
         << (accountKeys.isNotEmpty() ? ", " + accountKeys : juce::String()) << " } ]"
         << (extraTopLevel.isNotEmpty() ? ", " + extraTopLevel : juce::String()) << " }";
    return json (text);
}
}
