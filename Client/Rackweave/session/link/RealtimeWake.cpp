#include "RealtimeWake.h"

#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <ctime>

namespace rkw
{
RealtimeWake::RealtimeWake()
{
    ::sem_init (&semaphore, 0, 0);
}

RealtimeWake::~RealtimeWake()
{
    ::sem_destroy (&semaphore);
}

void RealtimeWake::signal() noexcept
{
    // Only the signal that raises the flag posts, so the count never grows
    // past one however many blocks arrive while the waiter is busy.
    if (! pending.exchange (true, std::memory_order_acq_rel))
        ::sem_post (&semaphore);
}

void RealtimeWake::wait() noexcept
{
    while (::sem_wait (&semaphore) != 0 && errno == EINTR)
    {
    }
    // Clearing with an exchange orders this wake after every signal it absorbs.
    pending.exchange (false, std::memory_order_acq_rel);
}

bool RealtimeWake::waitFor (std::chrono::microseconds limit) noexcept
{
    timespec until {};
    ::clock_gettime (CLOCK_MONOTONIC, &until);
    const auto micros = std::max<std::int64_t> (0, limit.count());
    until.tv_sec += time_t (micros / 1000000);
    until.tv_nsec += long ((micros % 1000000) * 1000);
    if (until.tv_nsec >= 1000000000L)
    {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000L;
    }
    int result = 0;
    while ((result = ::sem_clockwait (&semaphore, CLOCK_MONOTONIC, &until)) != 0 && errno == EINTR)
    {
    }
    pending.exchange (false, std::memory_order_acq_rel);
    return result == 0;
}
}
