#pragma once

#include "CredentialStore.h"

#include <mutex>
#include <set>

namespace rkw
{
// Secrets in the desktop's Secret Service (GNOME Keyring, KWallet) through
// libsecret, filed under the attributes application = "Rackweave" and
// account = the caller's account text. Calls block until the service
// answers, but never longer than the time-out: a locked or hung keyring ends
// the call with an error instead of holding its thread.
class SecretServiceCredentialStore : public CredentialStore
{
public:
    // Long enough for a user to answer the keyring's unlock prompt.
    static constexpr int defaultTimeoutMs = 20000;

    explicit SecretServiceCredentialStore (int timeoutMs = defaultTimeoutMs);
    ~SecretServiceCredentialStore() override;

    bool isPersistent() const override { return true; }
    juce::String getName() const override { return "secret service"; }

    bool store (const juce::String& account, const juce::String& secret, juce::String& error) override;
    bool lookup (const juce::String& account, std::optional<juce::String>& secret, juce::String& error) override;
    bool remove (const juce::String& account, juce::String& error) override;
    void cancelPending() override;

    // True when a session bus address is known, so that a call can reach the service at all.
    static bool sessionBusAvailable();

private:
    class PendingCall;

    const int timeoutMs;
    std::mutex pendingLock;
    std::set<void*> pending;
    bool closing = false;
};
}
