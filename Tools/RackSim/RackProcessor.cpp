/*
 * Runs audio in place through the configured positions, each taking the previous one's output. At
 * a position the samples get the link's gains, an optional mid/side conversion, the unit on each
 * side and a dry/wet mix. Units are looked up by id and links by position, so both outlive a new
 * configure. Peaks gather in levels over successive process calls until takeLevels hands them out.
 */
#include "RackProcessor.h"

#include <algorithm>
#include <cmath>

namespace rkw::sim
{
namespace
{
// The clip flag latches at full scale, 1.0 in either polarity, and stays set until the levels are
// taken.
void meter (float& peak, bool& clip, float x)
{
    const float a = std::fabs (x);
    peak = std::max (peak, a);
    if (a >= 1.0f)
        clip = true;
}
}

void RackProcessor::addUnit (int equipId, const SimUnit& u)
{
    units[equipId] = u;
}

bool RackProcessor::hasUnit (int equipId) const
{
    return units.count (equipId) != 0;
}

bool RackProcessor::setControl (int equipId, int index, float value)
{
    const auto it = units.find (equipId);
    if (it == units.end())
        return false;
    it->second.setControl (index, value);
    return true;
}

float RackProcessor::control (int equipId, int index) const
{
    const auto it = units.find (equipId);
    return it == units.end() ? 0.0f : it->second.control (index);
}

const SimUnit* RackProcessor::unit (int equipId) const
{
    const auto it = units.find (equipId);
    return it == units.end() ? nullptr : &it->second;
}

std::size_t RackProcessor::configure (const std::vector<Row>& rows)
{
    // Keeping at most maxPositions rows is what makes links[p] valid for each p in process.
    rack.assign (rows.begin(), rows.begin() + std::ptrdiff_t (std::min<std::size_t> (rows.size(), maxPositions)));
    return rack.size();
}

bool RackProcessor::setLink (int position, const Link& l)
{
    if (position < 0 || position >= maxPositions)
        return false;
    links[std::size_t (position)] = l;
    return true;
}

RackProcessor::Link RackProcessor::link (int position) const
{
    if (position < 0 || position >= maxPositions)
        return {};
    return links[std::size_t (position)];
}

float RackProcessor::runSide (int equipId, float x, UnitLevels* m) const
{
    const auto it = units.find (equipId);
    // An id with no unit passes the sample through unchanged, which is how an empty side normally
    // behaves.
    const float y = it == units.end() ? x : it->second.process (x);
    if (m != nullptr)
    {
        m->input = std::max (m->input, std::fabs (x));
        m->output = std::max (m->output, std::fabs (y));
    }
    return y;
}

// Each of the first two channels must hold at least n samples. With a single channel the right
// side is skipped altogether, as is mid/side.
void RackProcessor::process (std::vector<std::vector<float>>& channels, std::size_t n)
{
    if (n == 0 || channels.empty())
        return;
    levels.processed = true;
    if (levels.positions.size() != rack.size())
        levels.positions.resize (rack.size());

    const bool stereo = channels.size() > 1;
    float* left = channels[0].data();
    float* right = stereo ? channels[1].data() : nullptr;

    for (std::size_t p = 0; p < rack.size(); ++p)
    {
        const auto& row = rack[p];
        const auto& l = links[p];
        auto& pos = levels.positions[p];
        // Map entries do not move when others are added, so this pointer survives the lookup for
        // the right side. The same id on both sides shares one meter.
        UnitLevels* leftMeter = row.left == emptySide ? nullptr : &levels.units[row.left];
        UnitLevels* rightMeter = row.right == emptySide ? nullptr : &levels.units[row.right];

        for (std::size_t i = 0; i < n; ++i)
        {
            const float dryL = left[i];
            const float dryR = stereo ? right[i] : 0.0f;
            float outL = dryL, outR = dryR;
            // Bypass leaves the unit meters alone, but the position meters below still see the
            // signal.
            if (! l.bypass)
            {
                float a = dryL * l.gainLeft;
                float b = dryR * l.gainRight;
                if (l.midSide && stereo)
                {
                    // Halving here makes the later sum and difference restore the level: 0.8 and
                    // 0.2 become mid 0.5 and side 0.3, and back to 0.8 and 0.2.
                    const float m = (a + b) * 0.5f, s = (a - b) * 0.5f;
                    a = m;
                    b = s;
                }
                float wl = runSide (row.left, a, leftMeter);
                float wr = stereo ? runSide (row.right, b, rightMeter) : 0.0f;
                if (l.midSide && stereo)
                {
                    const float m = wl, s = wr;
                    wl = m + s;
                    wr = m - s;
                }
                // The dry part is taken before the link gain. With mix 0.25, dry 0.4 and wet 0.8
                // the result is 0.5.
                outL = dryL * (1.0f - l.mix) + wl * l.mix;
                outR = dryR * (1.0f - l.mix) + wr * l.mix;
            }
            left[i] = outL;
            meter (pos.left, pos.clipLeft, outL);
            if (stereo)
            {
                right[i] = outR;
                meter (pos.right, pos.clipRight, outR);
            }
        }
    }
}

RackProcessor::Levels RackProcessor::takeLevels()
{
    Levels taken = std::move (levels);
    levels = {};
    // Gives one entry per position even when no audio ran since the last take.
    taken.positions.resize (rack.size());
    return taken;
}
}
