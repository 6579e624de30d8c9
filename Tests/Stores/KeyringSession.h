#pragma once

#include <juce_core/juce_core.h>

namespace rkw::test
{
// A private D-Bus session with a throw-away gnome-keyring-daemon (the real
// Secret Service), in which a test program runs some of its own tests again.
class KeyringSession
{
public:
    // True in the program that runs inside such a session.
    static bool inside();
    // Runs this program with the gtest filter inside a new session; true when
    // every test there ran and passed. output gets what it printed.
    static bool rerunInside (const juce::String& filter, juce::String& output);
    // The process that owns the Secret Service's name on the session bus; 0 when none.
    static int secretServicePid();
    // Inside the session: waits until the keyring daemon owns the Secret
    // Service's name, at most timeoutMs; false when it never did.
    static bool awaitSecretService (int timeoutMs = 60000);
};

// Holds the Secret Service stopped (SIGSTOP) from construction until resume()
// or the end of the scope: every call to it waits, as on a hung keyring.
class StoppedSecretService
{
public:
    StoppedSecretService();
    ~StoppedSecretService();
    StoppedSecretService (const StoppedSecretService&) = delete;
    StoppedSecretService& operator= (const StoppedSecretService&) = delete;

    bool isStopped() const { return stopped; }
    void resume();

private:
    int pid = 0;
    bool stopped = false;
};
}
