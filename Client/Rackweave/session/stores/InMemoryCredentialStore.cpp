/*
 * Keeps secrets in a map, with one mutex held for the whole of each call. No path here reports a
 * failure, so the error argument is left untouched.
 */
#include "InMemoryCredentialStore.h"

namespace rkw
{
bool InMemoryCredentialStore::store (const juce::String& account, const juce::String& secret, juce::String&)
{
    const std::lock_guard<std::mutex> guard (mutex);
    secrets[account] = secret;
    return true;
}

bool InMemoryCredentialStore::lookup (const juce::String& account, std::optional<juce::String>& secret, juce::String&)
{
    const std::lock_guard<std::mutex> guard (mutex);
    const auto it = secrets.find (account);
    // Clearing the optional lets the caller tell a missing account from a stored empty secret.
    if (it == secrets.end())
        secret.reset();
    else
        secret = it->second;
    return true;
}

bool InMemoryCredentialStore::remove (const juce::String& account, juce::String&)
{
    const std::lock_guard<std::mutex> guard (mutex);
    secrets.erase (account);
    return true;
}
}
