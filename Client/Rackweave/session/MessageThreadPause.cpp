#include "MessageThreadPause.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace rkw
{
namespace
{
// Holds the message thread until released, unless the caller gave up first.
class ParkingMessage : public juce::CallbackMessage
{
public:
    enum Stage { waiting, parked, abandoned };

    void messageCallback() override
    {
        int expected = waiting;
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
}

bool MessageThreadPause::run (const std::function<void()>& fn, int timeoutMs)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->isThisTheMessageThread() || mm->currentThreadHasLockedMessageManager())
    {
        fn();
        return true;
    }

    const juce::ReferenceCountedObjectPtr<ParkingMessage> message (new ParkingMessage());
    if (! message->post() || ! message->awaitParking (timeoutMs))
        return false;

    struct Release
    {
        ParkingMessage& message;
        ~Release() { message.release(); }
    } release { *message };
    fn();
    return true;
}
}
