#pragma once

#include <functional>

namespace rkw::test
{
// Bounds a wait for something that must happen; only a failing test waits
// this long, so it is generous for a loaded machine under sanitizers.
inline constexpr int failAfterMs = 20000;

// Runs JUCE's message loop on the calling (message) thread for up to
// timeoutMs, returning early once condition() holds. Returns condition().
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs);

// As pumpUntil, but never pauses when nothing is pending: the message thread
// answers a message the moment it is posted, as stress tests need.
bool spinUntil (const std::function<bool()>& condition, int timeoutMs);

// Dispatches whatever is pending, for about the given time.
void pumpFor (int milliseconds);

// Runs the message loop until everything posted to it before the call has
// been dispatched (it dispatches in the order posted); false on timeout.
bool pumpPosted (int timeoutMs);
}
