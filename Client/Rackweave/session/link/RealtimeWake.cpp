#include "RealtimeWake.h"

#include <cerrno>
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

void RealtimeWake::waitFor (int timeoutMs) noexcept
{
    timespec deadline {};
    ::clock_gettime (CLOCK_MONOTONIC, &deadline);
    const long nanos = deadline.tv_nsec + long (timeoutMs % 1000) * 1000000L;
    deadline.tv_sec += timeoutMs / 1000 + nanos / 1000000000L;
    deadline.tv_nsec = nanos % 1000000000L;
    int result;
    while ((result = ::sem_clockwait (&semaphore, CLOCK_MONOTONIC, &deadline)) != 0 && errno == EINTR)
    {
    }
    if (result == 0)
        pending.exchange (false, std::memory_order_acq_rel);
}
}
