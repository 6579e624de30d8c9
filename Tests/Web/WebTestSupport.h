#pragma once

#include "LogCapture.h"
#include "UserSettings.h"
#include "WebJobs.h"
#include "WebService.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>
#include <vector>

namespace rkw::test
{
// What a web job reports, kept for the test: its own settings file, the
// sequence of status texts, the account and the broadcast messages. The
// rack-server connect is a real TCP connect on loopback.
class JobRecorder
{
public:
    JobRecorder();
    ~JobRecorder();

    WebJobs::Target target();

    UserSettings& settings() { return *userSettings; }
    juce::StringArray statusTexts() const;
    juce::String statusText() const;
    juce::StringArray accountTexts() const;
    juce::StringArray broadcasts() const;
    AccountInfo account() const;
    juce::StringArray connectAttempts() const;
    int countSettingsUpdated() const;

    // Points the setting "server" entry 0 at this host and port on both routes.
    void useServer (const juce::String& host, int port);

private:
    class UpdateCounter;

    juce::TemporaryFile file { ".xml" };
    std::unique_ptr<UserSettings> userSettings;
    std::unique_ptr<UpdateCounter> updates;
    mutable std::mutex lock;
    juce::StringArray status, accountStatus, messages, attempts;
    AccountInfo accountInfo;
    std::vector<std::unique_ptr<juce::StreamingSocket>> sockets;
};

// A loopback TCP listener standing in for a rack server's port.
class RackPortListener
{
public:
    RackPortListener();
    int getPort() const { return socket.getBoundPort(); }

private:
    juce::StreamingSocket socket;
};

// A loopback port with nothing listening on it.
int closedLoopbackPort();

// JSON text to a value; fails the test on a typo in the text.
juce::var json (const juce::String& text);

WebServiceConfig configFor (const juce::String& baseUrl, const juce::String& credential, int timeoutMs = 10000);

// The credential and user every script of these tests shares.
constexpr const char* serviceCredential = "rkw-client:Cr3d-9fQz";
constexpr const char* userEmail = "ada@example.org";
constexpr const char* userPassword = "S3cret pw+/=";

// A script with one account (the user above, with extra reply keys merged
// in) and the given extra top-level keys.
juce::var scriptWith (const juce::String& replyKeys = {}, const juce::String& extraTopLevel = {},
                      const juce::String& accountKeys = {});
}
