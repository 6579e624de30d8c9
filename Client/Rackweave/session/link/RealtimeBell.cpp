#include "RealtimeBell.h"

#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace rkw
{
RealtimeBell::RealtimeBell() : fd (::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

RealtimeBell::~RealtimeBell()
{
    if (fd >= 0)
        ::close (fd);
}

void RealtimeBell::ring() noexcept
{
    if (fd < 0 || rung.exchange (true, std::memory_order_acq_rel))
        return;
    const std::uint64_t one = 1;
    while (::write (fd, &one, sizeof (one)) < 0 && errno == EINTR)
    {
    }
}

void RealtimeBell::answer() noexcept
{
    // The flag goes down first: a ring racing with this call either finds it
    // down and writes again, or its work is seen by the look that follows.
    rung.exchange (false, std::memory_order_acq_rel);
    std::uint64_t count = 0;
    while (fd >= 0 && ::read (fd, &count, sizeof (count)) < 0 && errno == EINTR)
    {
    }
}
}
