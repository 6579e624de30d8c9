#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rkw::bench
{
// The goals a run counts rather than times (the audio thread's allocations,
// frees and lock waits): a count comes out the same on a busy machine as on
// an idle one, so a miss is a fault and fails the run, while the timing goals
// stay figures to read. Each measurement adds its goals as it goes; the
// summary at the end says which were missed.
class CountedGoals
{
public:
    // A count that must be zero.
    void expectNone (const std::string& what, std::int64_t count);
    // A condition the counts depend on (the hooks count, the link streamed).
    void expect (const std::string& what, bool met);

    bool allMet() const;
    // One line for the whole, one more for each miss; returns allMet().
    bool printSummary() const;

private:
    struct Goal
    {
        std::string what;
        bool met = false;
        std::string figure;
    };
    std::vector<Goal> goals;
};
}
