/*
 * Implements the credential interface with a map owned by the object, so its secrets go when it is
 * destroyed.
 */
#pragma once

#include "CredentialStore.h"

#include <map>
#include <mutex>

namespace rkw
{
// Secrets for the life of the process only.
class InMemoryCredentialStore : public CredentialStore
{
public:
    bool isPersistent() const override { return false; }
    juce::String getName() const override { return "memory"; }

    bool store (const juce::String& account, const juce::String& secret, juce::String& error) override;
    bool lookup (const juce::String& account, std::optional<juce::String>& secret, juce::String& error) override;
    bool remove (const juce::String& account, juce::String& error) override;

private:
    // Guards secrets; store, lookup and remove take it, so they may be called from several
    // threads.
    std::mutex mutex;
    std::map<juce::String, juce::String> secrets;
};
}
