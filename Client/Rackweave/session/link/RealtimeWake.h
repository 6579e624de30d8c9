#pragma once

#include <atomic>
#include <chrono>
#include <semaphore.h>

namespace rkw
{
// Wakes one waiting thread from the audio thread without taking a lock:
// signal is a flag exchange and at most one sem_post, both safe to call on a
// real-time thread. Signals given while the waiter runs fold into one wake.
class RealtimeWake
{
public:
    RealtimeWake();
    ~RealtimeWake();

    RealtimeWake (const RealtimeWake&) = delete;
    RealtimeWake& operator= (const RealtimeWake&) = delete;

    void signal() noexcept;
    // Blocks until signalled; a signal given before the call returns at once.
    void wait() noexcept;
    // The same, for at most this long (the monotonic clock). True when signalled.
    bool waitFor (std::chrono::microseconds limit) noexcept;

private:
    sem_t semaphore;
    std::atomic<bool> pending { false };
};
}
