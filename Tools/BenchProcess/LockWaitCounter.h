#pragma once

#include <cstdint>

namespace rkw::bench
{
// Counts the mutex locks a thread takes while it has counting switched on,
// and the ones among them that found the mutex held by another thread and
// had to wait, through a replacement of pthread_mutex_lock (std::mutex,
// juce::CriticalSection and the C libraries all lock through it).
class LockWaitCounter
{
public:
    static void countThisThread (bool on);

    static std::int64_t locks();
    static std::int64_t waits();

    // Whether the hook is in this build (sanitizer builds keep their own).
    static bool isActive();
};
}
