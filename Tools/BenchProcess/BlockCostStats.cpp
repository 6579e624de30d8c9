#include "BlockCostStats.h"

#include <algorithm>
#include <cmath>

namespace rkw::bench
{
double BlockCostStats::percentile (double p) const
{
    if (costs.empty())
        return 0.0;
    auto sorted = costs;
    std::sort (sorted.begin(), sorted.end());
    // Nearest rank: the smallest cost that at least p % of the blocks do not exceed.
    const auto rank = std::size_t (std::ceil (p / 100.0 * double (sorted.size())));
    return sorted[std::min (sorted.size() - 1, rank > 0 ? rank - 1 : 0)];
}

double BlockCostStats::maximum() const
{
    return costs.empty() ? 0.0 : *std::max_element (costs.begin(), costs.end());
}
}
