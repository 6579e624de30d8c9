#pragma once

#include <functional>

namespace rkw
{
// Runs a function while the message thread runs nothing else, so that what
// only the message thread otherwise touches (the parameter store's tree and
// its flush timer) can be read and changed from a host's thread.
//
// On the message thread, or where there is none, the function runs at once.
// From any other thread the message thread is parked in a message of ours
// while the function runs on the calling thread. The host's thread may be
// what the message thread waits for; so the wait gives up after the time
// limit, and the function has not run (false).
class MessageThreadPause
{
public:
    static constexpr int defaultTimeoutMs = 2000;

    static bool run (const std::function<void()>& fn, int timeoutMs = defaultTimeoutMs);
};
}
