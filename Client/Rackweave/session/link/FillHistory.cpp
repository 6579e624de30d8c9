/*
 * Stores readings in a fixed ring of atomics, overwriting the oldest once it is full.
 */
#include "FillHistory.h"

namespace rkw
{
FillHistory::FillHistory()
{
    clear();
}

void FillHistory::add (double ms) noexcept
{
    // Load and later store are separate steps, which is enough only because one thread adds.
    const int i = writeIndex.load (std::memory_order_relaxed);
    values[std::size_t (i)].store (ms, std::memory_order_relaxed);
    writeIndex.store ((i + 1) % length, std::memory_order_relaxed);
    latestValue.store (ms, std::memory_order_relaxed);
}

double FillHistory::valueAt (int index) const noexcept
{
    if (index < 0 || index >= length)
        return 0.0;
    return values[std::size_t (index)].load (std::memory_order_relaxed);
}

int FillHistory::mean() const noexcept
{
    // Slots not yet written count as zero: after ten readings of 20 ms the result is 200 / 40 = 5.
    int sum = 0;
    for (const auto& v : values)
        sum = int (sum + v.load (std::memory_order_relaxed));
    return sum / length;
}

void FillHistory::clear() noexcept
{
    for (auto& v : values)
        v.store (0.0, std::memory_order_relaxed);
    writeIndex.store (0, std::memory_order_relaxed);
    latestValue.store (0.0, std::memory_order_relaxed);
}
}
