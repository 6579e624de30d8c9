#pragma once

#include <cstdint>

namespace rkw::bench
{
// Readings of this process from /proc.
class ProcessStats
{
public:
    static int threadCount();
    static std::int64_t residentBytes();
    // Minor and major page faults of the calling thread so far.
    static std::int64_t threadPageFaults();
};
}
