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
    // The descriptor is emptied before the flag goes down. A ring before the
    // flag falls finds it up and writes nothing, and its work is seen by the
    // look that follows; one after it writes again. Lowered first, a ring
    // between the two would write into the read and leave the flag up with
    // the descriptor empty: no later ring would ever wake the loop.
    std::uint64_t count = 0;
    while (fd >= 0 && ::read (fd, &count, sizeof (count)) < 0 && errno == EINTR)
    {
    }
    rung.exchange (false, std::memory_order_acq_rel);
}
}
