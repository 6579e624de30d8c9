#pragma once

#include <boost/lockfree/spsc_queue.hpp>

#include <cstddef>
#include <memory>
#include <type_traits>

namespace rkw
{
// Building and dropping the link's lock-free sample rings. A ring is
// hundreds of thousands of entries: the queue's own emptying and its
// destructor pop them one at a time, which a reset of the link pays for
// every ring it builds and every ring it retires. Both are meant only for a
// ring that no other thread uses (one being built, or being destroyed).
struct SampleRing
{
    // A ring's size: the one asked for, or the owner's built-in size when
    // none (0) was asked for.
    static constexpr int entries (int requested, int builtIn) noexcept { return requested > 0 ? requested : builtIn; }

    // The rings' storage: every page of it is resident once it is handed
    // over, so that a real-time thread never takes a first-touch page fault
    // on it. One entry is written per page, not the whole ring: a reset
    // builds several megabytes of rings and needs their pages, not zeros.
    template <typename T>
    struct ResidentAllocator
    {
        static_assert (std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);
        using value_type = T;

        ResidentAllocator() noexcept = default;
        template <typename U>
        ResidentAllocator (const ResidentAllocator<U>&) noexcept
        {
        }

        template <typename U>
        struct rebind
        {
            using other = ResidentAllocator<U>;
        };

        T* allocate (std::size_t n)
        {
            T* storage = std::allocator<T>().allocate (n);
            constexpr std::size_t page = 4096;
            constexpr std::size_t stride = page / sizeof (T) > 0 ? page / sizeof (T) : 1;
            for (std::size_t i = 0; i < n; i += stride)
                static_cast<volatile T*> (storage)[i] = T {};
            if (n > 0)
                static_cast<volatile T*> (storage)[n - 1] = T {};
            return storage;
        }

        void deallocate (T* storage, std::size_t n) noexcept { std::allocator<T>().deallocate (storage, n); }

        template <typename U>
        bool operator== (const ResidentAllocator<U>&) const noexcept
        {
            return true;
        }
        template <typename U>
        bool operator!= (const ResidentAllocator<U>&) const noexcept
        {
            return false;
        }
    };

    // A ring of samples (or of sample and record entries), resident from
    // its construction.
    template <typename T>
    using Ring = boost::lockfree::spsc_queue<T, boost::lockfree::allocator<ResidentAllocator<T>>>;

    // Empties the ring at once.
    template <typename T>
    static void discardAll (Ring<T>& ring) noexcept
    {
        static_assert (std::is_trivially_destructible_v<T>);
        ring.reset();
    }
};
}
