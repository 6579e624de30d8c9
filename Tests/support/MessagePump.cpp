#include "MessagePump.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace juce
{
// JUCE's Linux message loop step; the product never runs modal loops, so tests
// drive the queue through this instead of runDispatchLoopUntil.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace rkw::test
{
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return condition();
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

bool spinUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return condition();
        juce::dispatchNextMessageOnSystemQueue (true);
    }
    return true;
}

void pumpFor (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}

bool pumpPosted (int timeoutMs)
{
    // Shared, so that a marker still queued after a timeout finds it alive.
    auto reached = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([reached] { reached->store (true); });
    return pumpUntil ([&] { return reached->load(); }, timeoutMs);
}
}
