/*
 * Keeps each slot consistent without a lock: set makes the counter odd, stores the fields and
 * makes it even again, while get accepts its copy only if the counter was even and did not move.
 * clear writes through set, so it must not run alongside another writer.
 */
#include "PositionLevelsTable.h"

namespace rkw
{
namespace
{
bool inTable (int position)
{
    return position >= 0 && position < PositionLevelsTable::maxPositions;
}
}

void PositionLevelsTable::set (int position, const PositionLevels& levels) noexcept
{
    if (! inTable (position))
        return;
    auto& s = slots[std::size_t (position)];
    // A plain load and store suffice with one writer. From 4 the counter goes to 5 during the
    // write and to 6 after it.
    const auto seq = s.sequence.load (std::memory_order_relaxed);
    s.sequence.store (seq + 1, std::memory_order_relaxed);
    // Keeps the field stores below from becoming visible ahead of the odd counter.
    std::atomic_thread_fence (std::memory_order_release);
    s.left.store (levels.left, std::memory_order_relaxed);
    s.right.store (levels.right, std::memory_order_relaxed);
    s.clipLeft.store (levels.clipLeft, std::memory_order_relaxed);
    s.clipRight.store (levels.clipRight, std::memory_order_relaxed);
    s.hasAnalog.store (levels.hasAnalog, std::memory_order_relaxed);
    s.known.store (true, std::memory_order_relaxed);
    s.sequence.store (seq + 2, std::memory_order_release);
}

PositionLevels PositionLevelsTable::get (int position) const noexcept
{
    PositionLevels result;
    if (! inTable (position))
        return result;
    const auto& s = slots[std::size_t (position)];
    for (;;)
    {
        const auto before = s.sequence.load (std::memory_order_acquire);
        if ((before & 1u) == 0)
        {
            result.left = s.left.load (std::memory_order_relaxed);
            result.right = s.right.load (std::memory_order_relaxed);
            result.clipLeft = s.clipLeft.load (std::memory_order_relaxed);
            result.clipRight = s.clipRight.load (std::memory_order_relaxed);
            result.hasAnalog = s.hasAnalog.load (std::memory_order_relaxed);
            // Keeps the field loads above from slipping past the second counter check.
            std::atomic_thread_fence (std::memory_order_acquire);
            if (s.sequence.load (std::memory_order_relaxed) == before)
                return result;
        }
    }
}

bool PositionLevelsTable::isKnown (int position) const noexcept
{
    return inTable (position) && slots[std::size_t (position)].known.load (std::memory_order_relaxed);
}

void PositionLevelsTable::clear() noexcept
{
    for (int p = 0; p < maxPositions; ++p)
    {
        set (p, {});
        // Has to follow set, which marks the slot as known.
        slots[std::size_t (p)].known.store (false, std::memory_order_relaxed);
    }
}
}
