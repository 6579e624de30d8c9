#pragma once

#include <vector>

namespace rkw
{
// One peak point of a channel: the sample range it covers, full scale -1..1.
struct MinMax
{
    float min = 0.0f;
    float max = 0.0f;
};

// The peak data the server sends for one of its files: one vector of points
// per channel, all of the same length. No channels means none is known.
struct PeakData
{
    std::vector<std::vector<MinMax>> channels;

    int getNumChannels() const { return (int) channels.size(); }
    int getNumPoints() const { return channels.empty() ? 0 : (int) channels.front().size(); }
};
}
