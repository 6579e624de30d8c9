#pragma once

#include <juce_core/juce_core.h>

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
//
// As an object the pause holds from `begin` until the object goes (or
// `end`), for work that is not one function: a teardown whose members go
// one by one.
class MessageThreadPause
{
public:
    static constexpr int defaultTimeoutMs = 2000;

    static bool run (const std::function<void()>& fn, int timeoutMs = defaultTimeoutMs);

    MessageThreadPause();
    // Begins at once.
    explicit MessageThreadPause (int timeoutMs);
    ~MessageThreadPause();

    // True once nothing runs on the message thread beside the caller (at
    // once on the message thread or without one); false when the wait gave
    // up. Does nothing while a pause of this object holds.
    bool begin (int timeoutMs = defaultTimeoutMs);
    // Lets the message thread go on.
    void end();
    bool isHolding() const noexcept { return holding; }

private:
    class Parking;
    juce::ReferenceCountedObjectPtr<Parking> parking;
    bool holding = false;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadPause)
};
}
