/*
 * Puts counting versions of malloc, its relatives and C++ new and delete in front of glibc's
 * allocator. Blocks are booked in by account() and out by unaccount(); operator new and delete get
 * there through the malloc-style functions. Live bytes are followed on every thread, while the
 * other three totals grow only on threads that have switched counting on. Sanitizer builds leave
 * the hooks out: the figures then stay at zero and isActive() returns false.
 */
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

#if RKW_ALLOCATION_HOOK
// glibc's own allocator, under the names it exports beside malloc.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* __libc_memalign (std::size_t, std::size_t);
extern "C" void __libc_free (void*);
#endif

namespace
{
std::atomic<std::int64_t> counted { 0 };
// Adds up the sizes asked for, while live adds up what glibc set aside for them. On 64-bit glibc
// malloc (20) adds 20 here and 24 to live.
std::atomic<std::int64_t> countedSize { 0 };
std::atomic<std::int64_t> countedFreed { 0 };
std::atomic<std::int64_t> live { 0 };
// A plain bool with a constant start value, so reading it inside malloc runs no initialiser.
thread_local bool counting = false;

constexpr bool hooked = RKW_ALLOCATION_HOOK != 0;

#if RKW_ALLOCATION_HOOK
void* account (void* p, std::size_t size) noexcept
{
    // A failed allocation changes no total.
    if (p == nullptr)
        return nullptr;
    live.fetch_add (std::int64_t (::malloc_usable_size (p)), std::memory_order_relaxed);
    if (counting)
    {
        counted.fetch_add (1, std::memory_order_relaxed);
        countedSize.fetch_add (std::int64_t (size), std::memory_order_relaxed);
    }
    return p;
}

void unaccount (void* p) noexcept
{
    if (p == nullptr)
        return;
    // The size is read from the block itself, so this has to come before the block is released.
    live.fetch_sub (std::int64_t (::malloc_usable_size (p)), std::memory_order_relaxed);
    if (counting)
        countedFreed.fetch_add (1, std::memory_order_relaxed);
}

void* allocateNew (std::size_t size, std::size_t alignment, bool nothrow)
{
    // operator new has to return a usable pointer even for size 0, where malloc may return null.
    if (size == 0)
        size = 1;
    // Adds nothing to the totals itself, as both calls end in the hooked functions below. The size
    // is rounded up to a multiple of the alignment: 100 bytes at 64 become 128, which is also what
    // gets counted. Smaller alignments are met by malloc anyway.
    void* p = alignment > alignof (std::max_align_t) ? ::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment)
                                                     : std::malloc (size);
    if (p == nullptr && ! nothrow)
        throw std::bad_alloc();
    return p;
}
#endif
}

namespace rkw::bench
{
void AllocationCounter::countThisThread (bool on) { counting = on; }
std::int64_t AllocationCounter::countedAllocations() { return counted.load(); }
std::int64_t AllocationCounter::countedBytes() { return countedSize.load(); }
std::int64_t AllocationCounter::countedFrees() { return countedFreed.load(); }
// live is left alone, since blocks allocated before the reset will still be subtracted when they
// are freed.
void AllocationCounter::resetCounted()
{
    counted = 0;
    countedSize = 0;
    countedFreed = 0;
}
std::int64_t AllocationCounter::liveBytes() { return live.load(); }
bool AllocationCounter::isActive() { return hooked; }
}

#if RKW_ALLOCATION_HOOK
extern "C"
{
void* malloc (std::size_t size) { return account (__libc_malloc (size), size); }
// The product can't have overflowed for a block that is counted: calloc returns null in that case,
// and account() then ignores the size.
void* calloc (std::size_t n, std::size_t size) { return account (__libc_calloc (n, size), n * size); }
void* realloc (void* p, std::size_t size)
{
    // Comes first because p may be gone after the call. On a counting thread a successful realloc
    // of a block is thus one free and one allocation of the full new size.
    unaccount (p);
    void* q = __libc_realloc (p, size);
    // Null with size 0 isn't a failure: glibc has then freed p, and its bytes rightly stay
    // subtracted.
    if (q == nullptr && p != nullptr && size != 0)
    {
        // Failed: the old block stays and stays counted as live.
        live.fetch_add (std::int64_t (::malloc_usable_size (p)), std::memory_order_relaxed);
        return nullptr;
    }
    return account (q, size);
}
void free (void* p)
{
    unaccount (p);
    __libc_free (p);
}
void* memalign (std::size_t alignment, std::size_t size) { return account (__libc_memalign (alignment, size), size); }
void* aligned_alloc (std::size_t alignment, std::size_t size) { return account (__libc_memalign (alignment, size), size); }
int posix_memalign (void** out, std::size_t alignment, std::size_t size)
{
    // The alignment must be a power of two no smaller than a pointer: 32 & 31 is 0 and passes, 24
    // & 23 is 16 and is refused. Errors are returned as numbers, with *out left untouched.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return 22;   // EINVAL
    void* p = account (__libc_memalign (alignment, size), size);
    if (p == nullptr)
        return 12;   // ENOMEM
    *out = p;
    return 0;
}
void* valloc (std::size_t size) { return account (__libc_memalign (4096, size), size); }
}

// Alignment 0 leads allocateNew() to plain malloc.
void* operator new (std::size_t size) { return allocateNew (size, 0, false); }
void* operator new[] (std::size_t size) { return allocateNew (size, 0, false); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateNew (size, 0, true); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateNew (size, 0, true); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateNew (size, std::size_t (a), false); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateNew (size, std::size_t (a), false); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateNew (size, std::size_t (a), true); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateNew (size, std::size_t (a), true); }

// Every form of delete ends in the hooked free, aligned ones too, since glibc releases memalign
// blocks with the same call.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
#endif
