/*
 * Runs a block function on its own thread at the pace of a sample clock. start() ends an earlier
 * run and fills in the plain fields before the thread exists; run() then reports through atomics
 * until stop() clears the flag and joins.
 */
#include "PacedBlockDriver.h"

#include <chrono>
#include <pthread.h>
#include <sched.h>

namespace rkw::bench
{
void PacedBlockDriver::start (int blockSize, double sampleRate, BlockFunction block, int realtimePriority)
{
    stop();
    priority = realtimePriority;
    realtime = false;
    size = blockSize;
    rate = sampleRate;
    fn = std::move (block);
    done = 0;
    late = 0;
    running = true;
    thread = std::thread ([this] { run(); });
}

void PacedBlockDriver::stop()
{
    running = false;
    if (thread.joinable())
        thread.join();
}

void PacedBlockDriver::run()
{
    using Clock = std::chrono::steady_clock;
    if (priority > 0)
    {
        sched_param param {};
        param.sched_priority = priority;
        realtime = ::pthread_setschedparam (::pthread_self(), SCHED_FIFO, &param) == 0;
    }
    const auto startTime = Clock::now();
    const auto blockDuration = std::chrono::duration<double> (size / rate);
    std::int64_t t = 0;
    while (running.load())
    {
        // Due times come from the start time and the sample index, not from the previous block, so
        // late wake-ups do not add up. With 512 samples at 48000 Hz, t = 1536 is due at 32 ms and
        // late after about 42.7 ms.
        const auto due = startTime + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (double (t) / rate));
        if (Clock::now() > due + blockDuration)
            late.fetch_add (1);
        fn (t, size);
        t += size;
        done.store (t);
        std::this_thread::sleep_until (startTime + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (double (t) / rate)));
    }
}
}
