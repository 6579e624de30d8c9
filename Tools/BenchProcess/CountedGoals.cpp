/*
 * Collects pass-or-miss entries, each with the figure to show for it, and reports them together at
 * the end; the list only grows, in the order the goals were added.
 */
#include "CountedGoals.h"

#include <algorithm>
#include <cstdio>

namespace rkw::bench
{
void CountedGoals::expectNone (const std::string& what, std::int64_t count)
{
    goals.push_back ({ what, count == 0, std::to_string (count) + " (goal: 0)" });
}

void CountedGoals::expect (const std::string& what, bool met)
{
    goals.push_back ({ what, met, met ? "yes" : "no" });
}

// True for an empty list as well, so a run that added no goals passes.
bool CountedGoals::allMet() const
{
    return std::all_of (goals.begin(), goals.end(), [] (const Goal& g) { return g.met; });
}

bool CountedGoals::printSummary() const
{
    const auto missed = std::count_if (goals.begin(), goals.end(), [] (const Goal& g) { return ! g.met; });
    if (missed == 0)
        std::printf ("\ncounted goals: all %d met\n", int (goals.size()));
    else
        std::printf ("\ncounted goals: %d of %d NOT met (a fault on any machine: the run fails):\n", int (missed),
                     int (goals.size()));
    // Misses alone are listed, in the order they were added.
    for (const auto& g : goals)
        if (! g.met)
            std::printf ("  %s: %s\n", g.what.c_str(), g.figure.c_str());
    return missed == 0;
}
}
