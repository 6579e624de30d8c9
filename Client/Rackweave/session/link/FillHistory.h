#pragma once

#include <array>
#include <atomic>

namespace rkw
{
// The last 40 buffer-fill readings in ms and the latest one. One thread adds;
// any thread reads (every value is an atomic, so a reader never sees a torn
// double).
class FillHistory
{
public:
    static constexpr int length = 40;

    FillHistory();

    void add (double ms) noexcept;
    double latest() const noexcept { return latestValue.load (std::memory_order_relaxed); }
    double valueAt (int index) const noexcept;
    // The 40 values summed into an integer (each partial sum truncated),
    // divided by 40 in integer arithmetic.
    int mean() const noexcept;
    void clear() noexcept;

private:
    std::array<std::atomic<double>, length> values;
    std::atomic<int> writeIndex { 0 };
    std::atomic<double> latestValue { 0.0 };
};
}
