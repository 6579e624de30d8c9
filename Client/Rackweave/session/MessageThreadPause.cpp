/*
 * Parks the message thread by posting it a message whose callback blocks until released. `begin`
 * posts it and waits for its arrival; `end`, which the destructor also calls, wakes it again. An
 * atomic stage settles the race between a late arrival and a caller whose time has run out.
 */
#include "MessageThreadPause.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace rkw
{
// Holds the message thread until released, unless the caller gave up first.
class MessageThreadPause::Parking : public juce::CallbackMessage
{
public:
    enum Stage { waiting, parked, abandoned };

    void messageCallback() override
    {
        int expected = waiting;
        // Only one side can move the stage on from `waiting`. If the caller has already set
        // `abandoned`, this exchange fails and the message thread goes on at once, as nobody would
        // be left to release it.
        if (! stage.compare_exchange_strong (expected, parked))
            return;
        arrived.signal();
        released.wait (-1);
    }

    // True once the message thread is parked; false when the caller gave up.
    bool awaitParking (int timeoutMs)
    {
        if (arrived.wait (timeoutMs))
            return true;
        int expected = waiting;
        if (stage.compare_exchange_strong (expected, abandoned))
            return false;
        // It arrived as the time ran out.
        arrived.wait (-1);
        return true;
    }

    void release() { released.signal(); }

private:
    std::atomic<int> stage { waiting };
    juce::WaitableEvent arrived, released;
};

MessageThreadPause::MessageThreadPause() = default;

MessageThreadPause::MessageThreadPause (int timeoutMs)
{
    begin (timeoutMs);
}

MessageThreadPause::~MessageThreadPause()
{
    end();
}

bool MessageThreadPause::begin (int timeoutMs)
{
    if (holding)
        return true;
    if (callerActsAsMessageThread())
    {
        // No message is parked in this case, so `end` finds `parking` null and has just the flag
        // to clear.
        holding = true;
        return true;
    }

    juce::ReferenceCountedObjectPtr<Parking> message (new Parking());
    // After a time-out the message may still sit in the queue, whose own reference keeps it alive
    // until its callback runs and returns.
    if (! message->post() || ! message->awaitParking (timeoutMs))
        return false;
    parking = std::move (message);
    holding = true;
    return true;
}

void MessageThreadPause::end()
{
    if (parking != nullptr)
        parking->release();
    parking = nullptr;
    holding = false;
}

bool MessageThreadPause::callerActsAsMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm == nullptr || mm->isThisTheMessageThread() || mm->currentThreadHasLockedMessageManager();
}
}
