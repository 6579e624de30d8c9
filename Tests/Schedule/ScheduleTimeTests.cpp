/*
 * Checks the time arithmetic behind the tab without building one: rows, labels, tick delays,
 * column headers and the span of a reservation. These tests need no session or message loop, just
 * a time zone set before a local time is computed, since both `localMs` and the labels follow the
 * zone in force.
 */
#include "ScheduleRig.h"
#include "ScheduleTime.h"

#include <gtest/gtest.h>

namespace rkw::test
{
namespace
{
// Takes each fourth row, which gives the full hours only if the first row lies on one. 33 rows
// give 9 labels.
juce::StringArray fullHourLabels (const std::vector<TimeRow>& rows)
{
    juce::StringArray labels;
    for (size_t i = 0; i < rows.size(); i += 4)
        labels.add (rows[i].label);
    return labels;
}
}

TEST (ScheduleTime, AtTenOhSevenInNewYorkTheRowsRunFromTenToSixAndTheFirstTickIsAtQuarterPastOneSecond)
{
    ScopedTimeZone zone ("America/New_York");
    const auto now = localMs (2026, 6, 15, 10, 7);
    const auto rows = ScheduleTime::buildRows (now);

    // Eight hours of four quarters make 32 rows, plus the line that closes the last one.
    ASSERT_EQ (rows.size(), 33u);
    EXPECT_EQ (rows.front().time, localMs (2026, 6, 15, 10, 0));
    EXPECT_EQ (rows.back().time, localMs (2026, 6, 15, 18, 0));
    EXPECT_EQ (fullHourLabels (rows).joinIntoString (","),
               "10:00am,11:00am,12:00pm,1:00pm,2:00pm,3:00pm,4:00pm,5:00pm,6:00pm");
    EXPECT_EQ (rows[1].label, "");
    EXPECT_EQ (rows[0].y, 60);
    EXPECT_EQ (rows[32].y, 60 + 32 * 21);
    // The quarter below 10:00 has begun; the one below 10:15 is too close for a unit in use.
    EXPECT_FALSE (rows[0].bookable);
    EXPECT_TRUE (rows[1].bookable);
    EXPECT_FALSE (rows[1].bookableForUnitInUse);
    EXPECT_TRUE (rows[2].bookableForUnitInUse);

    // One second past the quarter: from 10:07:00 the delay is 481 seconds, and from 10:59:30 it is
    // 31.
    EXPECT_EQ (now + ScheduleTime::firstTickDelayMs (now), localMs (2026, 6, 15, 10, 15, 1));
    EXPECT_EQ (ScheduleTime::firstTickDelayMs (localMs (2026, 6, 15, 10, 59, 30)), 31000);
    EXPECT_EQ (ScheduleTime::zoneLabelText (now), "Time Zone: EDT (UTC-04:00)");
    // The same zone in January: the label goes by the offset at the given time, not by today's.
    EXPECT_EQ (ScheduleTime::zoneLabelText (localMs (2026, 1, 15, 10, 7)), "Time Zone: EST (UTC-05:00)");
}

// Rows advance by elapsed time while their labels show the local clock. Eight hours after midnight
// the clock therefore reads 9:00am when an hour is skipped and 7:00am when one is repeated.
TEST (ScheduleTime, ADaylightSavingChangeKeepsQuarterHourStepsAndLabelsTheLocalClock)
{
    ScopedTimeZone zone ("America/New_York");
    struct Case
    {
        const char* name;
        int month, day;
        const char* labels;
    };
    const Case cases[] = {
        { "spring forward: 2:00 does not happen", 3, 8, "12:00am,1:00am,3:00am,4:00am,5:00am,6:00am,7:00am,8:00am,9:00am" },
        { "fall back: 1:00 happens twice", 11, 1, "12:00am,1:00am,1:00am,2:00am,3:00am,4:00am,5:00am,6:00am,7:00am" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto rows = ScheduleTime::buildRows (localMs (2026, c.month, c.day, 0, 7));
        ASSERT_EQ (rows.size(), 33u);
        EXPECT_EQ (fullHourLabels (rows).joinIntoString (","), c.labels);
        for (size_t i = 1; i < rows.size(); ++i)
            EXPECT_EQ (rows[i].time - rows[i - 1].time, ScheduleTime::quarterMs);
    }
}

// The zone half an hour west of UTC is the hard case: its whole hours are 0, so the minus sign
// cannot be taken from them.
TEST (ScheduleTime, TheZoneLabelAlwaysGivesASignedOffset)
{
    struct Case
    {
        const char* zone;
        const char* label;
    };
    // January, so that no zone here keeps summer time.
    const Case cases[] = {
        { "UTC", "Time Zone: UTC (UTC+00:00)" },
        { "Asia/Kolkata", "Time Zone: IST (UTC+05:30)" },
        { "America/St_Johns", "Time Zone: NST (UTC-03:30)" },
        { "WHL0:30", "Time Zone: WHL (UTC-00:30)" },   // half an hour west of UTC
        { "America/New_York", "Time Zone: EST (UTC-05:00)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.zone);
        // Set anew in each round and restored at its end; it must come before `localMs`, which
        // reads the same zone.
        ScopedTimeZone zone (c.zone);
        EXPECT_EQ (ScheduleTime::zoneLabelText (localMs (2026, 1, 15, 10, 7)), c.label);
    }
}

TEST (ScheduleTime, ClockTextsAndColumnHeaders)
{
    ScopedTimeZone zone ("America/New_York");
    EXPECT_EQ (ScheduleTime::clockText (localMs (2026, 6, 15, 0, 0)), "12:00am");
    EXPECT_EQ (ScheduleTime::clockText (localMs (2026, 6, 15, 12, 45)), "12:45pm");
    EXPECT_EQ (ScheduleTime::clockText (localMs (2026, 6, 15, 15, 0)), "3:00pm");

    struct Case
    {
        const char* instance;
        const char* title;
        const char* subtitle;
    };
    // The first part of the name is the title, the second and third form the subtitle, and a
    // fourth is dropped: "A_B_C_D" gives "A" and "B #C". Some names have a fixed title and no
    // subtitle, and there the number shown need not match the one in the name, as "RND_MBP_3"
    // shows.
    const Case cases[] = {
        { "UA_1176_1", "UA", "1176 #1" },
        { "NEVE_1064_2", "NEVE", "1064 #2" },
        { "A_B_C_D", "A", "B #C" },
        { "EL_DIST", "EL", "" },
        { "DUNM_CON_1", "DUNMARROW CHAIN", "" },
        { "MY_ADDA_1", "QUILLMOOR CHAIN", "" },
        { "RND_MBP_3", "RND MBP #2", "" },
        { "", "", "" },
    };
    for (const auto& c : cases)
    {
        const auto [title, subtitle] = ScheduleTime::columnHeader (c.instance);
        EXPECT_EQ (title, c.title) << c.instance;
        EXPECT_EQ (subtitle, c.subtitle) << c.instance;
    }
}

// A reservation between two quarter-hour lines lies on the rows that hold it
// and never leaves the grid.
TEST (ScheduleTime, AReservationOffTheGridSnapsToItsRowsAndIsClampedToTheGrid)
{
    ScopedTimeZone zone ("America/New_York");
    const auto rows = ScheduleTime::buildRows (localMs (2026, 6, 15, 10, 7));
    const auto at = [] (int h, int m) { return localMs (2026, 6, 15, h, m); };
    const auto y = [&] (int row) { return rows[(size_t) row].y; };
    struct Case
    {
        const char* name;
        std::int64_t start, end;
        int top, bottom;
    };
    // The start moves up to the line at or before it and the end down to the line at or after it:
    // 10:20 to 10:50 covers 10:15 to 11:00, y 81 to 144. Times off the grid are held at its first
    // or last line, so a reservation wholly outside gets equal ends and no height.
    const Case cases[] = {
        { "on the grid", at (11, 0), at (11, 30), y (4), y (6) },
        { "between lines", at (10, 20), at (10, 50), y (1), y (4) },
        { "begins before the grid", at (9, 0), at (10, 10), y (0), y (1) },
        { "ends after the grid", at (17, 40), at (19, 0), y (30), y (32) },
        { "covers the whole grid", at (8, 0), at (20, 0), y (0), y (32) },
        { "before the grid", at (8, 0), at (9, 0), y (0), y (0) },
        { "after the grid", at (18, 30), at (19, 0), y (32), y (32) },
    };
    for (const auto& c : cases)
    {
        const auto [top, bottom] = ScheduleTime::blockSpan (rows, c.start, c.end);
        EXPECT_EQ (top, c.top) << c.name;
        EXPECT_EQ (bottom, c.bottom) << c.name;
    }
}
}
