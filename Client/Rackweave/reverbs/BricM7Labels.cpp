/*
 * Builds the panel's text lists once, during static initialisation, and ties them to the knobs.
 * Some series start as runs that are expanded into numbers and then formatted; others are counted
 * out directly. Irregular spellings are patched in afterwards by step, so adding or removing an
 * entry before them shifts the fixed positions. The rolloff runs must stay above the lists that
 * use them, because such objects in one source file are initialised in order of definition.
 */
#include "BricM7Labels.h"

#include <cstdio>
#include <cstdlib>

namespace rkw
{
namespace
{
// A run of evenly spaced values: first, increment, count.
struct Run
{
    int first;
    int increment;
    int count;
};

// A step whose text the unit writes differently from its neighbours.
struct Exception
{
    int step;
    const char* text;
};

// Arguments must match the pattern's conversions, as snprintf does not convert them. Text beyond
// 31 characters is cut off, and the returned string is a copy that outlives the local buffer.
template <typename... Args>
std::string format (const char* pattern, Args... args)
{
    char text[32];
    std::snprintf (text, sizeof (text), pattern, args...);
    return text;
}

// Runs are joined in the order given, without sorting or removing duplicates: { 80, 40, 9 } gives
// 80, 120 and so on to 400. A count of zero adds nothing.
std::vector<int> expand (const std::vector<Run>& runs)
{
    std::vector<int> values;
    for (const auto& run : runs)
        for (int i = 0; i < run.count; ++i)
            values.push_back (run.first + i * run.increment);
    return values;
}

std::vector<std::string> withExceptions (std::vector<std::string> labels, std::initializer_list<Exception> exceptions)
{
    // A step outside the list makes at() throw; during static initialisation that ends the program
    // instead of writing out of bounds.
    for (const auto& e : exceptions)
        labels.at (static_cast<std::size_t> (e.step)) = e.text;
    return labels;
}

// Frequencies in whole hertz followed directly by "Hz"; at most 'limit' texts.
std::vector<std::string> frequencies (const std::vector<Run>& runs, std::size_t limit)
{
    std::vector<std::string> labels;
    for (int hz : expand (runs))
        if (labels.size() < limit)
            labels.push_back (format ("%dHz", hz));
    return labels;
}

// Factors given in hundredths, shown with two decimals, a blank and "X".
std::vector<std::string> factors (const std::vector<Run>& runsInHundredths)
{
    std::vector<std::string> labels;
    // The two-digit remainder keeps its leading zero, so 105 becomes 1.05 X and not 1.5 X.
    for (int h : expand (runsInHundredths))
        labels.push_back (format ("%d.%02d X", h / 100, h % 100));
    return labels;
}

// Rolloff frequencies: 80-400 by 40, 480-800 by 80, 1000-2000 by 200, 2400-22000 by 400.
const std::vector<Run> rolloffRuns { { 80, 40, 9 }, { 480, 80, 5 }, { 1000, 200, 6 }, { 2400, 400, 50 } };

std::vector<std::string> rolloff()
{
    // The four runs give 9 + 5 + 6 + 50 = 70 texts, so the limit cuts nothing and Full becomes
    // step 70.
    auto labels = frequencies (rolloffRuns, 70);
    labels.push_back ("Full");
    return labels;
}

std::vector<std::string> vlf()
{
    std::vector<std::string> labels;
    for (int k = 0; k < 20; ++k)
        labels.push_back (format ("-%d dB", 20 - k));
    labels.push_back ("0 dB");
    return withExceptions (labels, { { 6, "-14dB" } });
}

std::vector<std::string> size()
{
    std::vector<std::string> labels { "Small" };
    for (int k = 1; k <= 29; ++k)
        labels.push_back (format ("%3d  ", k));
    labels.push_back ("Large");
    return labels;
}

std::vector<std::string> earlySelect()
{
    std::vector<std::string> labels;
    for (int k = 0; k <= 31; ++k)
        labels.push_back (format ("%3d  ", k));
    return labels;
}

// Early level against reverb level: "k <> 20" rising to "20 <> 20", then
// "20 <> 19" down to "20 <> 0".
std::vector<std::string> erlyRvbMix()
{
    std::vector<std::string> labels;
    // The halves meet at k = 20, which appears once; k = 21 already gives 40 - 21 = 19 on the
    // right.
    for (int k = 0; k <= 40; ++k)
        labels.push_back (k <= 20 ? format ("%d <> 20", k) : format ("20 <> %d", 40 - k));
    return labels;
}

std::vector<std::string> delayLevel()
{
    std::vector<std::string> labels { "Off" };
    for (int k = 1; k <= 15; ++k)
        labels.push_back (format ("-%ddB", 21 - k));
    return labels;
}

// Mix levels in tenths of a decibel: -60.0 to -6.0 by 1 dB, -5.5 to -0.5 by
// 0.5 dB, framed by "Off" and "Full"; four steps lack the blank before "dB".
std::vector<LabelCode> mix()
{
    std::vector<LabelCode> entries { { "Off", 0 } };
    for (int tenths : expand ({ { -600, 10, 55 }, { -55, 5, 11 } }))
    {
        // The pattern writes the minus sign itself, because -5 / 10 is 0 and would lose it: -5
        // becomes -0.5 dB. Every value is a multiple of 5, so the code divides exactly: -600 gives
        // 1, -55 gives 110 and -5 gives 120.
        const int magnitude = std::abs (tenths);
        entries.push_back ({ format ("-%d.%d dB", magnitude / 10, magnitude % 10), 121 + tenths / 5 });
    }
    entries.push_back ({ "Full", 121 });

    // Off is step 0, so -60.0 is step 1, -5.5 is step 56 and -2.5 is step 62. Only the text is
    // replaced; the code stays.
    for (const auto& e : { Exception { 62, "-2.5dB" }, Exception { 63, "-2.0dB" },
                           Exception { 64, "-1.5dB" }, Exception { 65, "-1.0dB" } })
        entries.at (static_cast<std::size_t> (e.step)).label = e.text;
    return entries;
}
} // namespace

const std::vector<std::string> bricM7ModulationLabels { "Off", "Low", "1", "2", "3", "4", "5", "6", "7", "8", "9", "High" };
const std::vector<std::string> bricM7DiffusionLabels { "Low", "1", "2", "3", "4", "5", "6", "7", "8", "9", "High" };
const std::vector<std::string> bricM7DensityLabels { "Low", "1", "2", "3", "4", "5", "6", "7", "8", "9", "High" };
const std::vector<std::string> bricM7VlfLabels = vlf();
const std::vector<std::string> bricM7SizeLabels = size();
const std::vector<std::string> bricM7RolloffLabels = rolloff();
const std::vector<std::string> bricM7EarlySelectLabels = earlySelect();
const std::vector<std::string> bricM7ErlyRvbMixLabels = erlyRvbMix();
const std::vector<std::string> bricM7DelayLevelLabels = delayLevel();
const std::vector<std::string> bricM7DelayModLabels { "Off", "Low", "1", "2", "3", "4", "5", "6", "7", "8", "9", "High" };
const std::vector<std::string> bricM7HfRtMultLabels = factors ({ { 20, 5, 17 } });
// No 4400 Hz step: 4000Hz is followed by 4800Hz.
const std::vector<std::string> bricM7HfRtXoverLabels = frequencies ({ { 200, 40, 6 }, { 480, 80, 5 }, { 1000, 200, 6 },
                                                                      { 2400, 400, 5 }, { 4800, 800, 15 } }, 37);
const std::vector<std::string> bricM7LfRtMultLabels = factors ({ { 20, 5, 37 }, { 210, 10, 20 } });
// The limit of 27 keeps the 20 values of the first three runs and seven of the last, ending at
// 4800Hz.
const std::vector<std::string> bricM7LfRtXoverLabels = frequencies (rolloffRuns, 27);
const std::vector<LabelCode> bricM7MixLabels = mix();

std::int32_t bricM7MixCode (int step)
{
    // The sign is tested before the cast, which would turn a negative step into a huge index. Step
    // 56 gives 110, while 68, one past the end, comes back as 68.
    if (step >= 0 && static_cast<std::size_t> (step) < bricM7MixLabels.size())
        return bricM7MixLabels[static_cast<std::size_t> (step)].code;
    return step;
}

// Each row sets exactly one of the two list pointers, since steps() reads labelCodes whenever
// labels is null.
const std::array<BricM7Knob, 17> bricM7Knobs {{
    {  1, &bricM7ModulationLabels,  nullptr, bricM7ProgramFieldForParameter (1) },
    {  2, &bricM7DiffusionLabels,   nullptr, bricM7ProgramFieldForParameter (2) },
    {  3, &bricM7DensityLabels,     nullptr, bricM7ProgramFieldForParameter (3) },
    {  4, &bricM7VlfLabels,         nullptr, bricM7ProgramFieldForParameter (4) },
    {  5, &bricM7SizeLabels,        nullptr, bricM7ProgramFieldForParameter (5) },
    {  6, &bricM7RolloffLabels,     nullptr, bricM7ProgramFieldForParameter (6) },
    {  7, &bricM7RolloffLabels,     nullptr, bricM7ProgramFieldForParameter (7) },
    {  8, &bricM7EarlySelectLabels, nullptr, bricM7ProgramFieldForParameter (8) },
    {  9, &bricM7ErlyRvbMixLabels,  nullptr, bricM7ProgramFieldForParameter (9) },
    { 10, &bricM7DelayLevelLabels,  nullptr, bricM7ProgramFieldForParameter (10) },
    { 11, &bricM7DelayModLabels,    nullptr, bricM7ProgramFieldForParameter (11) },
    { 12, &bricM7HfRtMultLabels,    nullptr, bricM7ProgramFieldForParameter (12) },
    { 13, &bricM7HfRtXoverLabels,   nullptr, bricM7ProgramFieldForParameter (13) },
    { 14, &bricM7LfRtMultLabels,    nullptr, bricM7ProgramFieldForParameter (14) },
    { 15, &bricM7LfRtXoverLabels,   nullptr, bricM7ProgramFieldForParameter (15) },
    { 16, nullptr, &bricM7MixLabels, &bricM7WetMixField },
    { 17, nullptr, &bricM7MixLabels, &bricM7DryMixField },
}};
} // namespace rkw
