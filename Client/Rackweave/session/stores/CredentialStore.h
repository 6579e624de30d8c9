#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace rkw
{
// A place for secrets kept out of every file the client writes. Each secret
// is filed under an account text chosen by the caller.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    // True when stored secrets outlive the process.
    virtual bool isPersistent() const = 0;
    // A short name for log lines ("secret service", "memory").
    virtual juce::String getName() const = 0;

    // Each returns false with a readable reason on failure. The reason
    // never contains the secret.
    virtual bool store (const juce::String& account, const juce::String& secret, juce::String& error) = 0;
    // Nothing stored gives an empty optional and true.
    virtual bool lookup (const juce::String& account, std::optional<juce::String>& secret, juce::String& error) = 0;
    virtual bool remove (const juce::String& account, juce::String& error) = 0;
    // Ends the calls still waiting for an answer, and fails every later one
    // at once; for an owner that is going away. Any thread.
    virtual void cancelPending() {}

    // The Secret Service when a session bus is there to reach it, otherwise
    // a store in memory for this process only.
    static std::shared_ptr<CredentialStore> createDefault();
};
}
