#pragma once

#include "AccountInfo.h"
#include "WebService.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

namespace rkw
{
class Session;
class UserSettings;

// The bodies of the three web-service jobs that run on the session's "Pool":
// log-in (then the rack-server connect), account creation and the server
// list. They reach their session only through a Target, so that the session
// keeps its locks and messages to itself.
class WebJobs
{
public:
    struct Target
    {
        UserSettings* settings = nullptr;
        std::function<void (const juce::String&)> setConnectionStatus;
        // Replaces the status text only while it still is expected.
        std::function<void (const juce::String& expected, const juce::String& text)> replaceConnectionStatus;
        std::function<void (const juce::String&)> setAccountStatus;
        std::function<AccountInfo()> getAccount;
        std::function<void (const AccountInfo&)> setAccount;
        // Opens the rack-server socket, waiting at most timeoutMs.
        std::function<bool (const juce::String& host, int port, int timeoutMs)> connect;
        std::function<void (const juce::String&)> broadcast;
    };

    static constexpr int versionCode = 524807;
    static constexpr int rackConnectTimeoutMs = 6000;
    static constexpr const char* connectFailedMessage = "connect failed";
    static constexpr const char* accountCreatedMessage = "account created";

    static Target targetFor (Session& session);

    static void logIn (const Target& target, const WebService& web);
    static void createAccount (const Target& target, const WebService& web, const juce::String& email);
    static void fetchServerList (const Target& target, const WebService& web);

    // The product's version as the form field "version": "%06x".
    static juce::String versionText();
    // The first adapter's hardware address, byte 0 lowest; 0 without one.
    static std::int64_t machineAddress();

    struct ServerChoice
    {
        juce::String address;
        int port = 0;
    };
    // The rack server the settings select; false when the list has no entry
    // at "server" or the address or port is unusable.
    static bool chooseServer (const UserSettings& settings, ServerChoice& choice);
};
}
