#pragma once

#include "CredentialStore.h"

namespace rkw
{
// Secrets in the desktop's Secret Service (GNOME Keyring, KWallet) through
// libsecret, filed under the attributes application = "Rackweave" and
// account = the caller's account text. Calls block until the service answers.
class SecretServiceCredentialStore : public CredentialStore
{
public:
    SecretServiceCredentialStore();

    bool isPersistent() const override { return true; }
    juce::String getName() const override { return "secret service"; }

    bool store (const juce::String& account, const juce::String& secret, juce::String& error) override;
    bool lookup (const juce::String& account, std::optional<juce::String>& secret, juce::String& error) override;
    bool remove (const juce::String& account, juce::String& error) override;

    // True when a session bus address is known, so that a call can reach the service at all.
    static bool sessionBusAvailable();
};
}
