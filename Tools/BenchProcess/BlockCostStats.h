#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace rkw::bench
{
// Costs of single blocks in seconds, collected into storage reserved up
// front (the collecting thread is the audio thread), summarised as the
// median and the 99.9th percentile.
class BlockCostStats
{
public:
    explicit BlockCostStats (std::size_t capacity = 0) { costs.reserve (capacity); }

    void reserve (std::size_t capacity) { costs.reserve (capacity); }
    // Never grows past the reserved capacity.
    void add (double seconds)
    {
        if (costs.size() < costs.capacity())
            costs.push_back (seconds);
    }
    void clear() { costs.clear(); }
    std::size_t count() const { return costs.size(); }

    double median() const { return percentile (50.0); }
    double percentile (double p) const;
    double maximum() const;

private:
    std::vector<double> costs;
};
}
