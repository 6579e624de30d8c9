/*
 * Builds the value lists behind three segmented time scales and the texts shown for them. A scale
 * pairs a label list with a record list by position; walk expands the records into values, and the
 * text and size functions run that same walk, so text indexes and segment sizes agree. The value
 * lists are not cached but walked anew on request. The tables are filled during static
 * initialisation, so a static object in another source file must not depend on them.
 */
#include "BricM7TimeScales.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace rkw
{
// Steps count on across segments: the first holds 20 values (0 to 38) and the second 15 (40 to
// 96), so 100 ms is step 35. Changing a record can shift the steps of later values, which are what
// the parameter and the dump hold.
const std::vector<std::string> bricM7PreDelaySegmentLabels {
    "0 - 38ms", "40ms - 96ms", "100ms - 196ms", "204ms - 292ms", "300ms - 396ms", "404ms - 500ms",
};

// { increment, end, start }
const std::vector<BricM7IntSegment> bricM7PreDelaySegments {
    { 2,  40,   0 },
    { 4, 100,  40 },
    { 8, 204, 100 },
    { 8, 300, 204 },
    { 8, 404, 300 },
    { 8, 502, 404 },
};

const std::vector<std::string> bricM7ReverbTimeSegmentLabels {
    "0.2sec - 0.95sec", "1sec - 1.95sec", "2sec - 2.95sec", "3sec - 3.9sec", "4sec - 4.9sec", "5sec - 5.9sec",
    "6sec - 7.8sec", "8sec - 9.8sec", "10sec - 14.5sec", "15sec - 19.5sec", "20sec - 30sec",
};

// { increment, end, start }; the ends sit between grid points so that float
// sums just above or below a grid value stop at the same place.
const std::vector<BricM7FloatSegment> bricM7ReverbTimeSegments {
    { 0.05f,  1.0f,   0.2f },
    { 0.05f,  1.97f,  1.0f },
    { 0.05f,  2.97f,  2.0f },
    { 0.1f,   3.97f,  3.0f },
    { 0.1f,   4.97f,  4.0f },
    { 0.1f,   5.97f,  5.0f },
    { 0.2f,   7.97f,  6.0f },
    { 0.2f,   9.97f,  8.0f },
    { 0.5f,  14.97f, 10.0f },
    { 0.5f,  19.97f, 15.0f },
    { 1.0f,  30.97f, 20.0f },
};

// Labels name the hundred even where the segment starts 4 ms above it.
const std::vector<std::string> bricM7DelayTimeSegmentLabels {
    "100ms - 196ms", "200ms - 292ms", "300ms - 396ms", "400ms - 492ms", "500ms - 596ms",
    "600ms - 692ms", "700ms - 796ms", "800ms - 892ms", "900ms - 996ms",
};

// { increment, end, start }: one 8 ms grid from 100 ms.
const std::vector<BricM7IntSegment> bricM7DelayTimeSegments {
    { 8, 200, 100 },
    { 8, 299, 204 },
    { 8, 399, 300 },
    { 8, 499, 404 },
    { 8, 599, 500 },
    { 8, 699, 604 },
    { 8, 799, 700 },
    { 8, 899, 804 },
    { 8, 999, 900 },
};

namespace
{
template <typename Value, typename Segment>
std::vector<std::vector<Value>> walk (const std::vector<std::string>& labels, const std::vector<Segment>& segments)
{
    // The walk is driven by the labels; a label without a record has no values
    // rather than reading past the records.
    std::vector<std::vector<Value>> values (labels.size());
    const auto count = std::min (labels.size(), segments.size());
    for (std::size_t k = 0; k < count; ++k)
    {
        const auto& s = segments[k];
        // A zero or negative increment would never reach the end; as a negated test this also
        // skips a NaN. The segment keeps its place with no values.
        if (! (s.increment > 0))
            continue;
        // The end is exclusive: { 8, 200, 100 } gives 100, 108 and so on to 196, 13 values,
        // because 204 is past the end. The cast keeps a float walk in 32 bits, so rounding builds
        // up from value to value.
        for (Value v = s.start; s.end > v; v = static_cast<Value> (v + s.increment))
            values[k].push_back (v);
    }
    return values;
}

template <typename Value>
std::vector<std::size_t> sizesOf (const std::vector<std::vector<Value>>& segments)
{
    std::vector<std::size_t> sizes;
    for (const auto& s : segments)
        sizes.push_back (s.size());
    return sizes;
}
} // namespace

std::vector<std::vector<std::int32_t>> bricM7WalkSegments (const std::vector<std::string>& labels,
                                                           const std::vector<BricM7IntSegment>& segments)
{
    return walk<std::int32_t> (labels, segments);
}

std::vector<std::vector<float>> bricM7WalkSegments (const std::vector<std::string>& labels,
                                                    const std::vector<BricM7FloatSegment>& segments)
{
    return walk<float> (labels, segments);
}

std::string bricM7MillisecondText (std::int32_t milliseconds)
{
    char text[12];
    // Pads to three places, so 8 gets two leading blanks. A text longer than 11 characters would
    // be cut, not overrun the buffer.
    std::snprintf (text, sizeof (text), "%3d mSec", static_cast<int> (milliseconds));
    return text;
}

std::string bricM7SecondText (float seconds)
{
    // std::to_chars, unlike printf, writes a decimal point in every locale.
    char text[48];
    // Two fixed decimals hide the rounding that the float walk gathers. 48 characters hold even
    // the largest finite float in this form; on an error the number is left out and only the unit
    // remains.
    const auto end = std::to_chars (text, text + sizeof (text), static_cast<double> (seconds), std::chars_format::fixed, 2);
    return std::string (text, end.ec == std::errc() ? end.ptr : text) + " Sec ";
}

std::vector<std::string> bricM7ScaleTexts (BricM7Scale scale)
{
    std::vector<std::string> texts;
    if (scale == BricM7Scale::reverbTime)
    {
        for (const auto& segment : bricM7WalkSegments (bricM7ReverbTimeSegmentLabels, bricM7ReverbTimeSegments))
            for (float v : segment)
                texts.push_back (bricM7SecondText (v));
        return texts;
    }

    const bool preDelay = scale == BricM7Scale::preDelay;
    // The record type picks the overload of bricM7WalkSegments; both remaining scales use whole
    // milliseconds, so they share one loop.
    for (const auto& segment : bricM7WalkSegments (preDelay ? bricM7PreDelaySegmentLabels : bricM7DelayTimeSegmentLabels,
                                                   preDelay ? bricM7PreDelaySegments : bricM7DelayTimeSegments))
        for (auto v : segment)
            texts.push_back (bricM7MillisecondText (v));
    return texts;
}

const std::vector<std::string>& bricM7ScaleSegmentLabels (BricM7Scale scale)
{
    switch (scale)
    {
        case BricM7Scale::preDelay:   return bricM7PreDelaySegmentLabels;
        case BricM7Scale::reverbTime: return bricM7ReverbTimeSegmentLabels;
        case BricM7Scale::delayTime:  break;
    }
    return bricM7DelayTimeSegmentLabels;
}

std::vector<std::size_t> bricM7ScaleSegmentSizes (BricM7Scale scale)
{
    switch (scale)
    {
        case BricM7Scale::preDelay:   return sizesOf (bricM7WalkSegments (bricM7PreDelaySegmentLabels, bricM7PreDelaySegments));
        case BricM7Scale::reverbTime: return sizesOf (bricM7WalkSegments (bricM7ReverbTimeSegmentLabels, bricM7ReverbTimeSegments));
        case BricM7Scale::delayTime:  break;
    }
    // Gives 13, 12, 13, 12, 13, 12, 13, 12 and 13, which add up to 113 steps.
    return sizesOf (bricM7WalkSegments (bricM7DelayTimeSegmentLabels, bricM7DelayTimeSegments));
}

// The lookup can return nullptr, so the dereferences rely on bricM7ProgramFields keeping its rows
// for parameters 18, 19 and 20.
const BricM7Field& bricM7ScaleField (BricM7Scale scale)
{
    switch (scale)
    {
        case BricM7Scale::preDelay:   return *bricM7ProgramFieldForParameter (19);
        case BricM7Scale::reverbTime: return *bricM7ProgramFieldForParameter (18);
        case BricM7Scale::delayTime:  break;
    }
    return *bricM7ProgramFieldForParameter (20);
}
} // namespace rkw
