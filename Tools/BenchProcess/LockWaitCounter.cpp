/*
 * Stands in for pthread_mutex_lock across the process and tallies the calls of threads that have
 * switched counting on. The switch is per thread, while the two totals are shared by all counting
 * threads and are not reset here, so a stretch is measured as the difference of two readings.
 */
#include "LockWaitCounter.h"

#include <atomic>
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define RKW_LOCK_HOOK 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define RKW_LOCK_HOOK 0
#endif
#endif
#ifndef RKW_LOCK_HOOK
#define RKW_LOCK_HOOK 1
#endif

namespace
{
std::atomic<std::int64_t> lockCount { 0 };
std::atomic<std::int64_t> waitCount { 0 };
thread_local bool counting = false;
}

#if RKW_LOCK_HOOK
// glibc's own lock under the name it keeps beside pthread_mutex_lock.
extern "C" int rkw_libc_mutex_lock (pthread_mutex_t*);
__asm__ (".symver rkw_libc_mutex_lock, __pthread_mutex_lock@GLIBC_2.2.5");

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (! counting)
        return rkw_libc_mutex_lock (mutex);
    lockCount.fetch_add (1, std::memory_order_relaxed);
    // A trylock that succeeds already holds the mutex and must return without locking again; one
    // that fails is counted as a wait before the blocking call.
    if (::pthread_mutex_trylock (mutex) == 0)
        return 0;
    waitCount.fetch_add (1, std::memory_order_relaxed);
    return rkw_libc_mutex_lock (mutex);
}
#endif

namespace rkw::bench
{
void LockWaitCounter::countThisThread (bool on) { counting = on; }
std::int64_t LockWaitCounter::locks() { return lockCount.load(); }
std::int64_t LockWaitCounter::waits() { return waitCount.load(); }
bool LockWaitCounter::isActive() { return RKW_LOCK_HOOK != 0; }
}
