#pragma once

#include <juce_core/juce_core.h>

namespace rkw
{
// Holds the message thread while the caller works, so that what only the
// message thread otherwise touches (the parameter store's tree and its flush
// timer) can be built or taken apart from a host's thread.
//
// On the message thread, or where there is none, it holds at once. From any
// other thread the message thread is parked in a message of ours from
// `begin` until the object goes (or `end`). The host's thread may be what
// the message thread waits for; so the wait gives up after the time limit.
class MessageThreadPause
{
public:
    static constexpr int defaultTimeoutMs = 2000;

    // True where the caller may touch what only the message thread touches
    // without a pause: on the message thread, on a thread that holds the
    // message manager's lock, or where there is no message thread.
    static bool callerActsAsMessageThread();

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
