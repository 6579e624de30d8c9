#pragma once

#include <cstdint>

namespace rkw::bench
{
// Counts heap allocations through replacements of malloc and its family
// (calloc, realloc, the aligned forms) and of the global operator new, which
// goes through them: the live heap bytes of the whole process, and the
// allocations made and the blocks freed by a thread while it has counting
// switched on (the audio thread during the measured blocks: a free there
// waits on the allocator's locks as an allocation does). Codec libraries that call malloc are
// counted as well as C++ code.
class AllocationCounter
{
public:
    // Switches counting on or off for the calling thread.
    static void countThisThread (bool on);

    static std::int64_t countedAllocations();
    static std::int64_t countedBytes();
    // Frees (free, a realloc's old block, operator delete) by counting threads.
    static std::int64_t countedFrees();
    static void resetCounted();

    // Bytes allocated and not yet freed, all threads.
    static std::int64_t liveBytes();

    // Whether the hooks are in this build (sanitizer builds keep their own).
    static bool isActive();
};
}
