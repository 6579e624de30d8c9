#include "RealtimeWake.h"

#include <cerrno>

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
}
