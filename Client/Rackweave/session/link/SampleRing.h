#pragma once

#include <boost/lockfree/spsc_queue.hpp>

#include <array>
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

    // Fills the ring whole and empties it again, so that every page of its
    // storage is resident before a real-time thread first writes it; the
    // one entry pushed after one popped reaches the spare slot that a full
    // ring never holds. Leaves the ring empty.
    template <typename T>
    static void touchPages (boost::lockfree::spsc_queue<T>& ring) noexcept
    {
        static_assert (std::is_trivially_destructible_v<T>);
        static const std::array<T, 4096> zeros {};
        while (ring.push (zeros.data(), zeros.size()) > 0)
        {
        }
        T first {};
        ring.pop (first);
        ring.push (T {});
        discardAll (ring);
    }

    // Empties the ring at once.
    template <typename T>
    static void discardAll (boost::lockfree::spsc_queue<T>& ring) noexcept
    {
        static_assert (std::is_trivially_destructible_v<T>);
        ring.reset();
    }
};
}
