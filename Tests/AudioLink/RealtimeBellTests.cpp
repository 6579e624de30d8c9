// The bell that wakes the "Session" thread's loop for the audio thread's
// transition records: however the rings fall against the loop's answers,
// every ring is followed by a wake that finds its record.
#include "TransitionQueue.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/executor_work_guard.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include <poll.h>

using namespace rkw;

namespace
{
// A loop on a thread of its own that drains the queue whenever the bell
// rings, counting what it handled.
struct DrainingLoop
{
    TransitionQueue queue;
    boost::asio::io_context loop;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work;
    std::thread thread;
    std::mutex lock;
    std::condition_variable changed;
    std::uint64_t handled = 0;

    DrainingLoop()
    {
        queue.attach (
            loop,
            [this] (const TransitionQueue::Record&) {
                std::lock_guard<std::mutex> g (lock);
                ++handled;
                changed.notify_all();
            },
            [] (std::uint64_t) {});
        work.emplace (loop.get_executor());
        thread = std::thread ([this] { loop.run(); });
    }

    ~DrainingLoop()
    {
        work.reset();
        loop.stop();
        thread.join();
        queue.detach();
    }

    // Waits until `count` records have been handled; false when the deadline
    // passes first (a ring whose wake was lost).
    bool waitForHandled (std::uint64_t count, std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> g (lock);
        return changed.wait_for (g, limit, [&] { return handled >= count; });
    }
};
}

// Bursts of rings, each short enough to fall into the loop's answer of the
// burst before, and the next burst only once the loop has caught up: a lost
// wake leaves the count short until the deadline.
TEST (RealtimeBell, NoRingIsLostWhileTheLoopAnswersEveryRecordIsDrained)
{
    DrainingLoop loop;
    std::mt19937 random (35);
    std::uniform_int_distribution<int> burstLength (1, 64);
    std::uniform_int_distribution<int> spin (0, 2000);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (8);
    std::uint64_t pushed = 0;
    int bursts = 0;
    while (bursts < 20000 && std::chrono::steady_clock::now() < giveUp)
    {
        const int n = burstLength (random);
        for (int i = 0; i < n; ++i)
        {
            ASSERT_TRUE (loop.queue.push (TransitionQueue::Kind::text, int (pushed)));
            ++pushed;
            // A little space between rings, so some land while the loop is
            // between its look at the bell and its drain.
            for (int s = spin (random) & 0xff; s > 0; --s)
                std::atomic_signal_fence (std::memory_order_seq_cst);
        }
        ++bursts;
        ASSERT_TRUE (loop.waitForHandled (pushed, std::chrono::seconds (5)))
            << "burst " << bursts << ": " << pushed << " records pushed, the loop stopped being woken";
    }
    EXPECT_GE (bursts, 500) << "too few bursts ran to say anything";
    EXPECT_EQ (loop.queue.getDropped(), 0u);
    EXPECT_TRUE (loop.queue.empty());
}

// The bell on its own: a thread that rings while another answers and looks,
// the way an event loop does, never leaves the bell up with nothing to read.
TEST (RealtimeBell, ARingDuringAnAnswerWakesTheNextWait)
{
    RealtimeBell bell;
    ASSERT_GE (bell.descriptor(), 0);
    std::atomic<std::uint64_t> rung { 0 }, seen { 0 };
    std::atomic<bool> stop { false };
    std::thread answerer ([&] {
        while (! stop.load())
        {
            pollfd p { bell.descriptor(), POLLIN, 0 };
            if (::poll (&p, 1, 100) <= 0)
                continue;
            bell.answer();
            seen.store (rung.load());
        }
    });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (8);
    std::uint64_t rounds = 0;
    bool lost = false;
    while (! lost && rounds < 100000 && std::chrono::steady_clock::now() < giveUp)
    {
        const auto target = rung.fetch_add (1) + 1;
        bell.ring();
        // Once the answerer has seen this ring's count, the next round starts;
        // a wake lost leaves it unseen however long this waits.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (2);
        while (seen.load() < target)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                lost = true;
                break;
            }
            bell.ring();
            std::this_thread::yield();
        }
        ++rounds;
    }
    stop = true;
    answerer.join();
    EXPECT_FALSE (lost) << "after " << rounds << " rounds a ring found the bell up and nothing to read";
    EXPECT_GE (rounds, 1000u);
}
