// The message manager's lock taken from other threads thousands of times
// while the message thread dispatches, as the plug-in hosts' threads and the
// session's own thread take it. Built to run under the sanitizers: a lock
// that its waiter destroys while the message thread still signals it is a
// write into a dead stack frame (which the address sanitizer sees only with
// ASAN_OPTIONS=detect_stack_use_after_return=1, as the test command runs it),
// and a lock that lets the two threads in at once is a race on the counter
// both of them bump.
#include "MessagePump.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <thread>

using namespace rkw::test;

namespace
{
// A message thread caught signalling a dead lock can block for ever on what
// is left of its mutex, where no pump's deadline reaches it: this ends the
// program with a message instead, once a test has run far too long.
class HangWatch
{
public:
    explicit HangWatch (int timeoutMs)
        : watcher ([this, timeoutMs] {
              std::unique_lock<std::mutex> lock (mutex);
              if (! ended.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return done; }))
              {
                  std::fprintf (stderr, "The message thread hung inside the message manager's lock\n");
                  std::abort();
              }
          })
    {
    }

    ~HangWatch()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        ended.notify_all();
        watcher.join();
    }

private:
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread watcher;
};

// Takes the lock up to `times` times, alternating the plain form and the
// form that gives up once the thread is told to exit (the session's form),
// and bumps `shared` under it each time.
class LockTaker : public juce::Thread
{
public:
    LockTaker (int& sharedCounter, int times)
        : juce::Thread ("Lock taker"), shared (sharedCounter), wanted (times)
    {
    }

    // Called on the message thread, which keeps dispatching until the taker
    // is out of the lock it waits for.
    ~LockTaker() override
    {
        signalThreadShouldExit();
        spinUntil ([this] { return finished.load(); }, failAfterMs);
        stopThread (failAfterMs);
    }

    std::atomic<int> taken { 0 };
    std::atomic<int> refused { 0 };
    std::atomic<bool> finished { false };

private:
    void run() override
    {
        for (int i = 0; i < wanted && ! threadShouldExit(); ++i)
        {
            if (! (i % 2 == 0 ? takePlain() : takeUnlessExiting()))
            {
                refused.fetch_add (1);
                break;
            }
            taken.fetch_add (1);
        }
        finished.store (true);
    }

    // Each lock lives in a frame of its own that ends with the call, so that
    // a late write into it lands in a frame that is gone.
    [[gnu::noinline]] bool takePlain()
    {
        const juce::MessageManagerLock lock;
        ++shared;
        return true;
    }

    [[gnu::noinline]] bool takeUnlessExiting()
    {
        const juce::MessageManagerLock lock (this);
        if (! lock.lockWasGained())
            return false;
        ++shared;
        return true;
    }

    int& shared;
    const int wanted;
};
}

TEST (SessionMessageLock, AThreadTakesTheLockThousandsOfTimesWhileTheMessageThreadDispatches)
{
    constexpr int times = 50000;
    const HangWatch watch (6 * failAfterMs);
    int shared = 0;
    int bumpsOnMessageThread = 0;
    LockTaker taker (shared, times);
    taker.startThread();

    // The message thread bumps the counter between its dispatches: only the
    // lock keeps that apart from the taker's bumps.
    const bool finished = spinUntil ([&] {
        ++shared;
        ++bumpsOnMessageThread;
        return taker.finished.load();
    }, 6 * failAfterMs);

    ASSERT_TRUE (finished) << "the taker hung after " << taker.taken.load() << " locks";
    taker.stopThread (-1);
    EXPECT_EQ (taker.taken.load(), times);
    EXPECT_EQ (taker.refused.load(), 0);
    EXPECT_EQ (shared, times + bumpsOnMessageThread);
}

TEST (SessionMessageLock, AThreadToldToExitGivesUpTheLockItWaitsFor)
{
    // The exit signal comes from a third thread at every stage of a taking:
    // before the lock's message is posted, while it waits in the queue and
    // while the message thread hands the lock over.
    const HangWatch watch (6 * failAfterMs);
    for (int round = 0; round < 300; ++round)
    {
        int shared = 0;
        int bumpsOnMessageThread = 0;
        LockTaker taker (shared, std::numeric_limits<int>::max());
        const int before = 1 + round % 7;
        taker.startThread();
        std::thread stopper ([&] {
            while (taker.taken.load() < before && ! taker.finished.load())
                std::this_thread::yield();
            taker.signalThreadShouldExit();
        });

        const bool finished = spinUntil ([&] {
            ++shared;
            ++bumpsOnMessageThread;
            return taker.finished.load();
        }, failAfterMs);
        if (! finished)
        {
            // Unblock the stopper before failing, so the test ends.
            taker.signalThreadShouldExit();
            spinUntil ([&] { return taker.finished.load(); }, failAfterMs);
        }
        stopper.join();
        ASSERT_TRUE (finished) << "round " << round << ": the taker hung after " << taker.taken.load() << " locks";
        taker.stopThread (-1);
        EXPECT_GE (taker.taken.load(), before) << "round " << round;
        EXPECT_EQ (shared, taker.taken.load() + bumpsOnMessageThread) << "round " << round;
    }
}
