/*
 * Checks the three time scales, which turn a step number into the text the unit shows and into two
 * nibbles of the program dump. A scale is a row of segments, each with its own start and
 * increment, and bricM7WalkSegments expands them into one list of values per label. Joined end to
 * end, those lists give the step numbering, so a segment of the wrong length shifts every step
 * after it. The texts must also stay the same when the process runs under a locale with a decimal
 * comma.
 */
#include "BricM7TimeScales.h"

#include "DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace rkw;

// The segment sizes add up to the step count, for example 20 + 15 + 13 + 12 + 13 + 13 = 86 for the
// pre-delay. Sizes of 13 and 12 alternate where 8 ms steps cross the hundreds: 100 to 196 holds 13
// values, 204 to 292 holds 12.
TEST (BricM7TimeScales, SizesFollowTheTables)
{
    struct Case { BricM7Scale scale; std::size_t steps; std::vector<std::size_t> segmentSizes; };
    const Case cases[] {
        { BricM7Scale::preDelay,   86,  { 20, 15, 13, 12, 13, 13 } },
        { BricM7Scale::reverbTime, 137, { 16, 20, 20, 10, 10, 10, 10, 10, 10, 10, 11 } },
        { BricM7Scale::delayTime,  113, { 13, 12, 13, 12, 13, 12, 13, 12, 13 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (int (c.scale));
        EXPECT_EQ (bricM7ScaleTexts (c.scale).size(), c.steps);
        EXPECT_EQ (bricM7ScaleSegmentSizes (c.scale), c.segmentSizes);
        EXPECT_EQ (bricM7ScaleSegmentLabels (c.scale).size(), c.segmentSizes.size());
    }
    // Labels and segment records are separate tables matched by position, so a record added to one
    // needs its partner in the other.
    EXPECT_EQ (bricM7PreDelaySegments.size(), bricM7PreDelaySegmentLabels.size());
    EXPECT_EQ (bricM7ReverbTimeSegments.size(), bricM7ReverbTimeSegmentLabels.size());
    EXPECT_EQ (bricM7DelayTimeSegments.size(), bricM7DelayTimeSegmentLabels.size());
}

// Most cases sit on the two sides of a segment border, where an off-by-one would show first:
// pre-delay step 34 is 96 ms and step 35 is 100 ms. Padding belongs to the text, with leading
// spaces for short millisecond values and a trailing space after Sec.
TEST (BricM7TimeScales, BoundaryTexts)
{
    struct Case { BricM7Scale scale; std::size_t step; const char* text; };
    const Case cases[] {
        { BricM7Scale::preDelay, 0, "  0 mSec" }, { BricM7Scale::preDelay, 5, " 10 mSec" },
        { BricM7Scale::preDelay, 19, " 38 mSec" }, { BricM7Scale::preDelay, 20, " 40 mSec" },
        { BricM7Scale::preDelay, 34, " 96 mSec" }, { BricM7Scale::preDelay, 35, "100 mSec" },
        { BricM7Scale::preDelay, 47, "196 mSec" }, { BricM7Scale::preDelay, 48, "204 mSec" },
        { BricM7Scale::preDelay, 59, "292 mSec" }, { BricM7Scale::preDelay, 60, "300 mSec" },
        { BricM7Scale::preDelay, 72, "396 mSec" }, { BricM7Scale::preDelay, 73, "404 mSec" },
        { BricM7Scale::preDelay, 85, "500 mSec" },
        { BricM7Scale::reverbTime, 0, "0.20 Sec " }, { BricM7Scale::reverbTime, 12, "0.80 Sec " },
        { BricM7Scale::reverbTime, 15, "0.95 Sec " }, { BricM7Scale::reverbTime, 16, "1.00 Sec " },
        { BricM7Scale::reverbTime, 35, "1.95 Sec " }, { BricM7Scale::reverbTime, 36, "2.00 Sec " },
        { BricM7Scale::reverbTime, 55, "2.95 Sec " }, { BricM7Scale::reverbTime, 56, "3.00 Sec " },
        { BricM7Scale::reverbTime, 65, "3.90 Sec " }, { BricM7Scale::reverbTime, 86, "6.00 Sec " },
        { BricM7Scale::reverbTime, 95, "7.80 Sec " }, { BricM7Scale::reverbTime, 105, "9.80 Sec " },
        { BricM7Scale::reverbTime, 106, "10.00 Sec " }, { BricM7Scale::reverbTime, 115, "14.50 Sec " },
        { BricM7Scale::reverbTime, 126, "20.00 Sec " }, { BricM7Scale::reverbTime, 131, "25.00 Sec " },
        { BricM7Scale::reverbTime, 136, "30.00 Sec " },
        { BricM7Scale::delayTime, 0, "100 mSec" }, { BricM7Scale::delayTime, 12, "196 mSec" },
        { BricM7Scale::delayTime, 13, "204 mSec" }, { BricM7Scale::delayTime, 85, "780 mSec" },
        { BricM7Scale::delayTime, 112, "996 mSec" },
    };
    for (const auto& c : cases)
    {
        const auto texts = bricM7ScaleTexts (c.scale);
        // Using at makes a step beyond the end throw, which fails the test instead of reading past
        // the list.
        EXPECT_EQ (texts.at (c.step), c.text) << "scale " << int (c.scale) << " step " << c.step;
    }

    // Only texts from 10.00 s on have two digits before the point.
    const auto reverb = bricM7ScaleTexts (BricM7Scale::reverbTime);
    for (std::size_t s = 0; s < reverb.size(); ++s)
        EXPECT_EQ (reverb[s].size(), s < 106 ? 9u : 10u) << s;
}

// Compares the expanded segments with formulas worked out independently of the tables. Pre-delay
// rises by 2 ms below step 20, by 4 ms below step 35 and by 8 ms from there on, so step 85 gives
// 100 + 8 * 50 = 500.
TEST (BricM7TimeScales, ValuesMatchTheirClosedForms)
{
    const auto delay = bricM7WalkSegments (bricM7DelayTimeSegmentLabels, bricM7DelayTimeSegments);
    const auto pre = bricM7WalkSegments (bricM7PreDelaySegmentLabels, bricM7PreDelaySegments);
    // Joining the segments turns a position within a segment into the step number that the
    // formulas take.
    std::vector<int> delayValues, preValues;
    for (const auto& s : delay) delayValues.insert (delayValues.end(), s.begin(), s.end());
    for (const auto& s : pre) preValues.insert (preValues.end(), s.begin(), s.end());

    for (int s = 0; s < int (delayValues.size()); ++s)
        EXPECT_EQ (delayValues[std::size_t (s)], 100 + 8 * s) << s;
    for (int s = 0; s < int (preValues.size()); ++s)
        EXPECT_EQ (preValues[std::size_t (s)], s < 20 ? 2 * s : s < 35 ? 40 + 4 * (s - 20) : 100 + 8 * (s - 35)) << s;

    // The float walk stays within 2 microseconds of the decimal grid.
    const double grid[][3] { { 0.2, 0.05, 16 }, { 1.0, 0.05, 20 }, { 2.0, 0.05, 20 }, { 3.0, 0.1, 10 }, { 4.0, 0.1, 10 },
                             { 5.0, 0.1, 10 }, { 6.0, 0.2, 10 }, { 8.0, 0.2, 10 }, { 10.0, 0.5, 10 }, { 15.0, 0.5, 10 },
                             { 20.0, 1.0, 11 } };
    const auto reverb = bricM7WalkSegments (bricM7ReverbTimeSegmentLabels, bricM7ReverbTimeSegments);
    // The loop below indexes the grid by the segment count of the walk, so a longer walk has to
    // stop here.
    ASSERT_EQ (reverb.size(), std::size (grid));
    for (std::size_t k = 0; k < reverb.size(); ++k)
    {
        // A grid row holds start, increment and count. Row 6 starts at 6.0 with 0.2, so its tenth
        // value is 6.0 + 9 * 0.2 = 7.8, the text of step 95.
        ASSERT_EQ (reverb[k].size(), std::size_t (grid[k][2])) << k;
        for (std::size_t i = 0; i < reverb[k].size(); ++i)
            EXPECT_NEAR (reverb[k][i], grid[k][0] + double (i) * grid[k][1], 2e-6) << k << ", " << i;
    }
}

// The result has one list per label, whatever the number of records. With eight labels and the six
// pre-delay records, lists 6 and 7 exist but are empty, so code that pairs lists with labels can
// still index them.
TEST (BricM7TimeScales, WalkIsDrivenByTheLabels)
{
    // Fewer labels walk fewer segments; a label without a record walks none.
    const std::vector<std::string> two { "a", "b" };
    EXPECT_EQ (bricM7WalkSegments (two, bricM7PreDelaySegments).size(), 2u);
    const std::vector<std::string> tooMany (8, "x");
    const auto walked = bricM7WalkSegments (tooMany, bricM7PreDelaySegments);
    // Stops the test before lists 6 and 7 are indexed.
    ASSERT_EQ (walked.size(), 8u);
    EXPECT_TRUE (walked[6].empty());
    EXPECT_TRUE (walked[7].empty());
    // A record that would never end walks nothing.
    const std::vector<BricM7IntSegment> stuck { { 0, 10, 0 } };
    EXPECT_TRUE (bricM7WalkSegments (two, stuck)[0].empty());
}

// What goes into the dump is the step number, not the time: 500 ms is step 85, or 0x55, and is
// stored as 5, 5. The first bytes 100, 104 and 134 are those of parameters 18, 19 and 20 in the
// field table.
TEST (BricM7TimeScales, StepsGoIntoTheirPairs)
{
    struct Case { BricM7Scale scale; int step; std::size_t firstByte; std::uint8_t high; std::uint8_t low; };
    const Case cases[] {
        { BricM7Scale::preDelay, 85, 104, 5, 5 },
        { BricM7Scale::preDelay, 19, 104, 1, 3 },
        { BricM7Scale::reverbTime, 136, 100, 8, 8 },
        { BricM7Scale::delayTime, 112, 134, 7, 0 },
    };
    for (const auto& c : cases)
    {
        std::vector<std::uint8_t> dump (157, 0);
        const auto& field = bricM7ScaleField (c.scale);
        EXPECT_EQ (field.firstByte, c.firstByte);
        bricM7WriteField (dump.data(), field, c.step);
        EXPECT_EQ (dump[c.firstByte], c.high);
        EXPECT_EQ (dump[c.firstByte + 1], c.low);
    }
}

// The reference texts have to be collected before the locale object exists, because the second
// round is compared with them. A number printed through the locale would turn 0.20 into 0,20 and
// differ.
TEST (BricM7TimeScales, TextsAreTheUnitsOwnUnderADecimalCommaLocale)
{
    const BricM7Scale scales[] = { BricM7Scale::preDelay, BricM7Scale::reverbTime, BricM7Scale::delayTime };
    std::vector<std::vector<std::string>> inC;
    for (auto scale : scales)
        inC.push_back (bricM7ScaleTexts (scale));

    // Has to stay alive through the final loop, so that the texts are built again while the locale
    // is in force.
    rkw::test::DecimalCommaLocale german;
    if (! german.isActive())
        GTEST_SKIP() << rkw::test::DecimalCommaLocale::name << " is not installed (Tools/setup.sh generates it)";
    for (std::size_t i = 0; i < std::size (scales); ++i)
        EXPECT_EQ (bricM7ScaleTexts (scales[i]), inC[i]) << int (scales[i]);
}
