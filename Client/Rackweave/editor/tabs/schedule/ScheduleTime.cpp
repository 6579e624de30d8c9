#include "ScheduleTime.h"

#include <algorithm>
#include <cstdlib>

namespace
{
struct FixedHeader
{
    const char* instanceName;
    const char* title;
};

// The partner studios' chains and the units whose instance numbers start at 2.
const FixedHeader fixedHeaders[] = {
    { "DUNM_CON_1", "DUNMARROW CHAIN" },
    { "MY_ADDA_1",  "QUILLMOOR CHAIN" },
    { "RND_MBP_2",  "RND MBP #1" },
    { "RND_MBP_3",  "RND MBP #2" },
    { "RND_MBC_2",  "RND MBC #1" },
    { "RND_542_2",  "RND 542 #1" },
};
}

juce::String ScheduleTime::clockText (std::int64_t ms)
{
    const juce::Time t (ms);
    const int hours = t.getHours();
    const int twelve = hours % 12 == 0 ? 12 : hours % 12;
    return juce::String (twelve) + ":" + juce::String (t.getMinutes()).paddedLeft ('0', 2) + (hours < 12 ? "am" : "pm");
}

juce::String ScheduleTime::zoneAbbreviation (std::int64_t ms)
{
    return juce::Time (ms).getTimeZone().substring (0, 3);
}

juce::String ScheduleTime::zoneLabelText (std::int64_t ms)
{
    const juce::Time t (ms);
    // The framework writes a zero offset as "Z" and loses the sign of
    // offsets under an hour west of UTC; the label always reads +hh:mm or -hh:mm.
    const int offsetMinutes = t.getUTCOffsetSeconds() / 60;
    const int absolute = std::abs (offsetMinutes);
    return "Time Zone: " + zoneAbbreviation (ms) + " (UTC" + (offsetMinutes < 0 ? "-" : "+")
           + juce::String (absolute / 60).paddedLeft ('0', 2) + ":" + juce::String (absolute % 60).paddedLeft ('0', 2) + ")";
}

std::int64_t ScheduleTime::localHourStart (std::int64_t ms)
{
    // Minutes and seconds within the local hour: subtracting them lands on the
    // full hour even in zones whose offset is not whole hours, and never asks
    // the platform to resolve an ambiguous local time.
    const juce::Time t (ms);
    return ms - (std::int64_t (t.getMinutes()) * 60 + t.getSeconds()) * 1000 - t.getMilliseconds();
}

std::vector<TimeRow> ScheduleTime::buildRows (std::int64_t now)
{
    std::vector<TimeRow> rows;
    const auto hour = localHourStart (now);
    for (int i = 0; i < numRows; ++i)
    {
        TimeRow row;
        row.time = hour + i * quarterMs;
        const bool full = i % 4 == 0;
        row.label = full ? clockText (row.time) : juce::String();
        row.colour = juce::Colours::white.withAlpha ((juce::uint8) (full ? 0x99 : 0x4c));
        row.bookableForUnitInUse = row.time >= now + quarterMs;
        row.bookable = row.time > now;
        row.y = gridTop + rowHeight * i;
        rows.push_back (row);
    }
    return rows;
}

int ScheduleTime::firstTickDelayMs (std::int64_t now)
{
    const juce::Time t (now);
    const int m = t.getMinutes();
    const int q = (m / 15 + 1) * 15;
    return ((q - m) * 60 - t.getSeconds() + 1) * 1000;
}

bool ScheduleTime::isQuarterTick (std::int64_t ms)
{
    return juce::Time (ms).getMinutes() % 15 == 0;
}

std::pair<int, int> ScheduleTime::blockSpan (const std::vector<TimeRow>& rows, std::int64_t start, std::int64_t end)
{
    if (rows.empty() || end <= start)
        return { 0, 0 };
    const auto first = rows.front().time;
    const auto last = rows.back().time;
    const auto clamp = [&] (std::int64_t t) { return std::clamp (t, first, last); };
    const auto lastIndex = std::int64_t (rows.size() - 1);
    const auto startIndex = std::min (lastIndex, (clamp (start) - first) / quarterMs);
    const auto endIndex = std::min (lastIndex, (clamp (end) - first + quarterMs - 1) / quarterMs);
    return { rows[(size_t) startIndex].y, rows[(size_t) endIndex].y };
}

std::pair<juce::String, juce::String> ScheduleTime::columnHeader (const juce::String& instanceName)
{
    for (const auto& fixed : fixedHeaders)
        if (instanceName == fixed.instanceName)
            return { fixed.title, {} };
    juce::StringArray tokens;
    tokens.addTokens (instanceName, "_", {});
    if (instanceName.isEmpty())
        return {};
    if (tokens.size() >= 3)
        return { tokens[0], tokens[1] + " #" + tokens[2] };
    return { tokens[0], {} };
}
