#pragma once

#include "ScheduleTypes.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <utility>
#include <vector>

// The schedule's clock arithmetic in local time: the grid's rows, the texts
// of times and zones, and where a reservation lies on the rows.
class ScheduleTime
{
public:
    static constexpr std::int64_t quarterMs = 900000;
    static constexpr int numRows = 33;
    static constexpr int gridTop = 60;
    static constexpr int rowHeight = 21;

    // "3:00pm": the 12-hour clock without a leading zero.
    static juce::String clockText (std::int64_t ms);
    // "Time Zone: EST (UTC-05:00)".
    static juce::String zoneLabelText (std::int64_t ms);
    static juce::String zoneAbbreviation (std::int64_t ms);
    // The local full hour that holds ms.
    static std::int64_t localHourStart (std::int64_t ms);
    // 33 rows from the local full hour of now, eight hours in all.
    static std::vector<TimeRow> buildRows (std::int64_t now);
    // From now to one second after the next local quarter hour.
    static int firstTickDelayMs (std::int64_t now);
    static bool isQuarterTick (std::int64_t ms);

    // The rows' y range that a reservation covers: its start snapped down to
    // its row, its end up to the next, both kept on the grid. Empty (first
    // == second) when it covers no quarter of the grid.
    static std::pair<int, int> blockSpan (const std::vector<TimeRow>& rows, std::int64_t start, std::int64_t end);

    // The column header of a unit's instance name.
    static std::pair<juce::String, juce::String> columnHeader (const juce::String& instanceName);
};
