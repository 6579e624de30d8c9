#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace rkw { class UserSettings; }

// The account password handed to the standalone program at its start through
// a pipe: RACKWEAVE_PASSWORD_FD names the descriptor of its read end (the demo
// script's way of logging in on every run where no credential store keeps the
// password). A pipe leaves nothing behind: no file, no command line, no
// environment value that other programs of the user could read later. The
// plug-ins never read it: a host's descriptors are not theirs.
class PasswordHandOver
{
public:
    // What the pipe gave: a password, or nothing with the reason why (empty
    // reason: no descriptor was named). The reason never holds the password.
    struct Result
    {
        std::optional<juce::String> password;
        juce::String problem;
    };

    // The descriptor named by RACKWEAVE_PASSWORD_FD, read once and closed.
    static Result readFromEnvironment();
    // Reads the pipe to its end, at most maxBytes within timeoutMs, then
    // closes it; one line end at the end is dropped (the shell's echo).
    static Result readFrom (int fd, int timeoutMs = defaultTimeoutMs);

    // Makes a handed password the account's password (the credential store
    // keeps it, or this session does), with a log line either way.
    static void apply (const Result& result, rkw::UserSettings& settings);

    static constexpr const char* variableName = "RACKWEAVE_PASSWORD_FD";
    static constexpr int maxBytes = 1024;
    static constexpr int defaultTimeoutMs = 2000;
};
