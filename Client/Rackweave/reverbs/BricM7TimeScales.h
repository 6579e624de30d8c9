#pragma once

#include "BricM7Sysex.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rkw
{
// The BRIC_M7's three time parameters run over segmented scales whose spacing
// grows with the time. Each scale is a list of segment labels (the titles of
// its submenus) and a parallel list of segment records; walking the records
// gives every value of the scale, and a value's position in the walk is its
// step, which is what the parameter holds and the program dump carries.

// A segment's values: start, start + increment, ... while below end.
struct BricM7IntSegment
{
    std::int32_t increment;
    std::int32_t end;     // exclusive
    std::int32_t start;
};

struct BricM7FloatSegment
{
    float increment;
    float end;            // exclusive
    float start;
};

extern const std::vector<std::string> bricM7PreDelaySegmentLabels;     // milliseconds
extern const std::vector<BricM7IntSegment> bricM7PreDelaySegments;
extern const std::vector<std::string> bricM7ReverbTimeSegmentLabels;   // seconds
extern const std::vector<BricM7FloatSegment> bricM7ReverbTimeSegments;
extern const std::vector<std::string> bricM7DelayTimeSegmentLabels;    // milliseconds
extern const std::vector<BricM7IntSegment> bricM7DelayTimeSegments;

// The values of each segment, in order, for as many segments as there are
// labels (and records). The reverb-time walk stays in 32-bit floats: each
// value is the float sum of the previous one and the increment, compared
// with the end in floats.
std::vector<std::vector<std::int32_t>> bricM7WalkSegments (const std::vector<std::string>& labels,
                                                           const std::vector<BricM7IntSegment>& segments);
std::vector<std::vector<float>> bricM7WalkSegments (const std::vector<std::string>& labels,
                                                    const std::vector<BricM7FloatSegment>& segments);

// Value texts: "%3d mSec" for milliseconds, "%1.2f Sec " for seconds.
std::string bricM7MillisecondText (std::int32_t milliseconds);
std::string bricM7SecondText (float seconds);

enum class BricM7Scale { preDelay, reverbTime, delayTime };

// One text per step of a scale, in step order (86, 137 and 113 texts).
std::vector<std::string> bricM7ScaleTexts (BricM7Scale scale);
// The segment labels and how many steps each segment holds, in order.
const std::vector<std::string>& bricM7ScaleSegmentLabels (BricM7Scale scale);
std::vector<std::size_t> bricM7ScaleSegmentSizes (BricM7Scale scale);
// The program-dump field that carries the scale's step.
const BricM7Field& bricM7ScaleField (BricM7Scale scale);
} // namespace rkw
