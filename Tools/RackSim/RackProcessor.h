#pragma once

#include "SimUnit.h"

#include <cstddef>
#include <map>
#include <vector>

namespace rkw::sim
{
// The simulated rack: the positions of the last CONFIGURE in signal order,
// each with its SET_AUDIO_LINK settings, applied to channels 0 (left) and 1
// (right); further channels pass unchanged. Meters the audio it processes.
class RackProcessor
{
public:
    static constexpr int emptySide = 200;
    static constexpr int maxPositions = 64;

    struct Row
    {
        int left = emptySide;
        int right = emptySide;
        bool analog = false;
    };

    struct Link
    {
        float mix = 1.0f;
        float gainLeft = 1.0f;
        float gainRight = 1.0f;
        bool midSide = false;
        bool analog = false;
        bool bypass = false;
    };

    struct PositionLevels
    {
        float left = 0.0f;
        float right = 0.0f;
        bool clipLeft = false;
        bool clipRight = false;
    };

    struct UnitLevels
    {
        float input = 0.0f;
        float output = 0.0f;
    };

    struct Levels
    {
        bool processed = false;               // any audio since the last take
        std::vector<PositionLevels> positions; // one per configured position
        std::map<int, UnitLevels> units;       // by equipment id, units in the rack
    };

    void addUnit (int equipId, const SimUnit& unit);
    bool hasUnit (int equipId) const;
    // False when no unit has the id.
    bool setControl (int equipId, int index, float value);
    float control (int equipId, int index) const;
    const SimUnit* unit (int equipId) const;

    // Rows beyond maxPositions are dropped; returns how many were taken.
    std::size_t configure (const std::vector<Row>& rows);
    const std::vector<Row>& rows() const { return rack; }

    // False for a position outside 0..maxPositions-1.
    bool setLink (int position, const Link& link);
    Link link (int position) const;

    // Processes n samples of every channel in place.
    void process (std::vector<std::vector<float>>& channels, std::size_t n);

    // The peaks since the last call, then starts a new measurement.
    Levels takeLevels();

private:
    float runSide (int equipId, float x, UnitLevels* meter) const;

    std::map<int, SimUnit> units;
    std::vector<Row> rack;
    std::vector<Link> links = std::vector<Link> (maxPositions);
    Levels levels;
};
}
