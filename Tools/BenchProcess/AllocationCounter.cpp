#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <malloc.h>
#include <new>

// Sanitizer builds keep their own allocator.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define RKW_ALLOCATION_HOOK 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define RKW_ALLOCATION_HOOK 0
#endif
#endif
#ifndef RKW_ALLOCATION_HOOK
#define RKW_ALLOCATION_HOOK 1
#endif

namespace
{
std::atomic<std::int64_t> counted { 0 };
std::atomic<std::int64_t> countedSize { 0 };
std::atomic<std::int64_t> live { 0 };
thread_local bool counting = false;

constexpr bool hooked = RKW_ALLOCATION_HOOK != 0;

#if RKW_ALLOCATION_HOOK
void* allocate (std::size_t size, std::size_t alignment, bool nothrow)
{
    if (size == 0)
        size = 1;
    void* p = nullptr;
    if (alignment > alignof (std::max_align_t))
    {
        if (::posix_memalign (&p, alignment, size) != 0)
            p = nullptr;
    }
    else
    {
        p = std::malloc (size);
    }
    if (p == nullptr)
    {
        if (nothrow)
            return nullptr;
        throw std::bad_alloc();
    }
    live.fetch_add (std::int64_t (::malloc_usable_size (p)), std::memory_order_relaxed);
    if (counting)
    {
        counted.fetch_add (1, std::memory_order_relaxed);
        countedSize.fetch_add (std::int64_t (size), std::memory_order_relaxed);
    }
    return p;
}

void release (void* p) noexcept
{
    if (p == nullptr)
        return;
    live.fetch_sub (std::int64_t (::malloc_usable_size (p)), std::memory_order_relaxed);
    std::free (p);
}
#endif
}

namespace rkw::bench
{
void AllocationCounter::countThisThread (bool on) { counting = on; }
std::int64_t AllocationCounter::countedAllocations() { return counted.load(); }
std::int64_t AllocationCounter::countedBytes() { return countedSize.load(); }
void AllocationCounter::resetCounted()
{
    counted = 0;
    countedSize = 0;
}
std::int64_t AllocationCounter::liveBytes() { return live.load(); }
bool AllocationCounter::isActive() { return hooked; }
}


#if RKW_ALLOCATION_HOOK
void* operator new (std::size_t size) { return allocate (size, 0, false); }
void* operator new[] (std::size_t size) { return allocate (size, 0, false); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size, 0, true); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size, 0, true); }
void* operator new (std::size_t size, std::align_val_t a) { return allocate (size, std::size_t (a), false); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocate (size, std::size_t (a), false); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (size, std::size_t (a), true); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (size, std::size_t (a), true); }

void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
#endif
