/*
 * Gathers marks from several threads into batches: repeated marks of an index leave one flag set,
 * and only the mark that finds the batch closed returns true.
 */
#include "DirtyFlags.h"

DirtyFlags::DirtyFlags (std::size_t numControls)
    : count (numControls), flags (new std::atomic<bool>[numControls > 0 ? numControls : 1])
{
    // Before C++20, new[] leaves these atomics without a value.
    for (std::size_t i = 0; i < (count > 0 ? count : 1); ++i)
        flags[i].store (false);
}

bool DirtyFlags::mark (int index) noexcept
{
    if (index < 0 || (std::size_t) index >= count)
        return false;
    // The flag first: whoever sees the batch open also sees the flag.
    flags[(std::size_t) index].store (true);
    return ! batchOpen.exchange (true);
}

void DirtyFlags::closeBatch() noexcept
{
    batchOpen.store (false);
}

bool DirtyFlags::take (int index) noexcept
{
    if (index < 0 || (std::size_t) index >= count)
        return false;
    // Reads and clears in one atomic step, so a mark arriving between the two cannot be lost.
    return flags[(std::size_t) index].exchange (false);
}

void DirtyFlags::clear() noexcept
{
    closeBatch();
    for (std::size_t i = 0; i < count; ++i)
        flags[i].store (false);
}

bool DirtyFlags::isMarked (int index) const noexcept
{
    return index >= 0 && (std::size_t) index < count && flags[(std::size_t) index].load();
}
