/*
 * Pins down the texts a knob shows at each step, the codes behind the mix steps and the table that
 * joins knobs to parameters and dump fields. Sizes and uniqueness are checked over whole lists,
 * while texts are compared at the ends and where a run changes its increment or spelling. A step
 * is an index into its list, so an entry added or lost in the middle shifts the texts after it and
 * shows up at the next checked step. The knob tests then tie the list lengths to parameter numbers
 * and to the width of the stored fields.
 */
#include "BricM7Labels.h"

#include <gtest/gtest.h>

#include <set>

using namespace rkw;

namespace
{
// Holds a reference and not a copy, so the list must outlive the entry. Binding it reads nothing,
// so this table does not depend on the lists being filled first during static initialisation.
struct NamedList { const char* name; const std::vector<std::string>& list; std::size_t size; };

const NamedList lists[] {
    { "Modulation",   bricM7ModulationLabels,  12 },
    { "Diffusion",    bricM7DiffusionLabels,   11 },
    { "Density",      bricM7DensityLabels,     11 },
    { "VLF",          bricM7VlfLabels,         21 },
    { "Size",         bricM7SizeLabels,        31 },
    { "Rolloff",      bricM7RolloffLabels,     71 },
    { "Early Select", bricM7EarlySelectLabels, 32 },
    { "Erly Rvb Mix", bricM7ErlyRvbMixLabels,  41 },
    { "Delay Level",  bricM7DelayLevelLabels,  16 },
    { "Delay Mod",    bricM7DelayModLabels,    12 },
    { "HF RT Mult",   bricM7HfRtMultLabels,    17 },
    { "HF RT Xover",  bricM7HfRtXoverLabels,   37 },
    { "LF RT Mult",   bricM7LfRtMultLabels,    57 },
    { "LF RT Xover",  bricM7LfRtXoverLabels,   27 },
};
} // namespace

TEST (BricM7Labels, SizesAndNoRepeatedTexts)
{
    for (const auto& l : lists)
    {
        SCOPED_TRACE (l.name);
        // A set drops equal texts, so the two sizes match only when every text in the list is
        // different.
        EXPECT_EQ (l.list.size(), l.size);
        // A run with a wrong count or increment would repeat or skip a text.
        EXPECT_EQ (std::set<std::string> (l.list.begin(), l.list.end()).size(), l.list.size());
    }
    // Checked apart from the table above because its entries pair a label with a code and are not
    // plain strings.
    EXPECT_EQ (bricM7MixLabels.size(), 68u);
}

// The texts at the ends of every list and at each of the unit's quirks.
TEST (BricM7Labels, EntriesAtEndsAndQuirks)
{
    struct Case { const std::vector<std::string>& list; std::size_t step; const char* text; };
    // Neighbouring steps mark a change of increment. Rolloff climbs by 40 Hz from 80Hz at step 0
    // to 400Hz at step 8, then by 80 Hz to 800Hz at step 13, then by 200 Hz to 2000Hz at step 19.
    // LF RT Mult climbs by 0.05 up to 2.00 X at step 36 and by 0.10 after it. Blanks count:
    // "-14dB" has none between its neighbours "-15 dB" and "-13 dB", and the Size numbers are
    // padded on both sides.
    const Case cases[] {
        { bricM7ModulationLabels, 0, "Off" }, { bricM7ModulationLabels, 1, "Low" }, { bricM7ModulationLabels, 2, "1" },
        { bricM7ModulationLabels, 11, "High" }, { bricM7DelayModLabels, 0, "Off" }, { bricM7DelayModLabels, 11, "High" },
        { bricM7DiffusionLabels, 0, "Low" }, { bricM7DiffusionLabels, 1, "1" }, { bricM7DiffusionLabels, 10, "High" },
        { bricM7DensityLabels, 0, "Low" }, { bricM7DensityLabels, 10, "High" },
        { bricM7VlfLabels, 0, "-20 dB" }, { bricM7VlfLabels, 5, "-15 dB" }, { bricM7VlfLabels, 6, "-14dB" },
        { bricM7VlfLabels, 7, "-13 dB" }, { bricM7VlfLabels, 19, "-1 dB" }, { bricM7VlfLabels, 20, "0 dB" },
        { bricM7SizeLabels, 0, "Small" }, { bricM7SizeLabels, 1, "  1  " }, { bricM7SizeLabels, 9, "  9  " },
        { bricM7SizeLabels, 10, " 10  " }, { bricM7SizeLabels, 29, " 29  " }, { bricM7SizeLabels, 30, "Large" },
        { bricM7EarlySelectLabels, 0, "  0  " }, { bricM7EarlySelectLabels, 10, " 10  " }, { bricM7EarlySelectLabels, 31, " 31  " },
        { bricM7ErlyRvbMixLabels, 0, "0 <> 20" }, { bricM7ErlyRvbMixLabels, 19, "19 <> 20" },
        { bricM7ErlyRvbMixLabels, 20, "20 <> 20" }, { bricM7ErlyRvbMixLabels, 21, "20 <> 19" },
        { bricM7ErlyRvbMixLabels, 40, "20 <> 0" },
        { bricM7DelayLevelLabels, 0, "Off" }, { bricM7DelayLevelLabels, 1, "-20dB" }, { bricM7DelayLevelLabels, 15, "-6dB" },
        { bricM7RolloffLabels, 0, "80Hz" }, { bricM7RolloffLabels, 8, "400Hz" }, { bricM7RolloffLabels, 9, "480Hz" },
        { bricM7RolloffLabels, 13, "800Hz" }, { bricM7RolloffLabels, 14, "1000Hz" }, { bricM7RolloffLabels, 19, "2000Hz" },
        { bricM7RolloffLabels, 20, "2400Hz" }, { bricM7RolloffLabels, 69, "22000Hz" }, { bricM7RolloffLabels, 70, "Full" },
        { bricM7LfRtXoverLabels, 0, "80Hz" }, { bricM7LfRtXoverLabels, 26, "4800Hz" },
        { bricM7HfRtXoverLabels, 0, "200Hz" }, { bricM7HfRtXoverLabels, 5, "400Hz" }, { bricM7HfRtXoverLabels, 6, "480Hz" },
        { bricM7HfRtXoverLabels, 11, "1000Hz" }, { bricM7HfRtXoverLabels, 12, "1200Hz" }, { bricM7HfRtXoverLabels, 21, "4000Hz" },
        { bricM7HfRtXoverLabels, 22, "4800Hz" }, { bricM7HfRtXoverLabels, 36, "16000Hz" },
        { bricM7HfRtMultLabels, 0, "0.20 X" }, { bricM7HfRtMultLabels, 1, "0.25 X" }, { bricM7HfRtMultLabels, 16, "1.00 X" },
        { bricM7LfRtMultLabels, 0, "0.20 X" }, { bricM7LfRtMultLabels, 36, "2.00 X" }, { bricM7LfRtMultLabels, 37, "2.10 X" },
        { bricM7LfRtMultLabels, 56, "4.00 X" },
    };
    // at() throws when a list is too short for the step, which fails the test where a plain index
    // would read past the end.
    for (const auto& c : cases)
        EXPECT_EQ (c.list.at (c.step), c.text) << "step " << c.step;

    // The LF crossover list repeats the start of the rolloff list.
    EXPECT_EQ (bricM7LfRtXoverLabels, std::vector<std::string> (bricM7RolloffLabels.begin(), bricM7RolloffLabels.begin() + 27));
    // Equal texts, yet lists of their own.
    EXPECT_EQ (bricM7ModulationLabels, bricM7DelayModLabels);
    // Compares addresses, so joining the two into one list would fail here even though their texts
    // are the same.
    EXPECT_NE (&bricM7ModulationLabels, &bricM7DelayModLabels);
}

// Checks the table and the function that maps a step to its code against the same rows. The
// function must also hand back a step outside 0 to 67 unchanged, and 68 is the first one past the
// end.
TEST (BricM7MixLabels, LabelsCodesAndQuirks)
{
    struct Case { int step; const char* label; int code; };
    // A code counts half decibels up from 1 at -60 dB. Steps 1 to 55 are whole decibels and use
    // every second code, 2 * step - 1, so step 54 gives 107. From step 56 on the steps are half
    // decibels and the code is step + 54, so step 67 gives 121. Steps 62 to 65 are spelled without
    // a blank.
    const Case cases[] {
        { 0, "Off", 0 }, { 1, "-60.0 dB", 1 }, { 2, "-59.0 dB", 3 }, { 54, "-7.0 dB", 107 }, { 55, "-6.0 dB", 109 },
        { 56, "-5.5 dB", 110 }, { 61, "-3.0 dB", 115 }, { 62, "-2.5dB", 116 }, { 63, "-2.0dB", 117 },
        { 64, "-1.5dB", 118 }, { 65, "-1.0dB", 119 }, { 66, "-0.5 dB", 120 }, { 67, "Full", 121 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.step);
        EXPECT_EQ (bricM7MixLabels.at (std::size_t (c.step)).label, c.label);
        EXPECT_EQ (bricM7MixLabels.at (std::size_t (c.step)).code, c.code);
        EXPECT_EQ (bricM7MixCode (c.step), c.code);
    }
    // Codes rise strictly: the unit's level in half decibels.
    for (std::size_t k = 1; k < bricM7MixLabels.size(); ++k)
        EXPECT_GT (bricM7MixLabels[k].code, bricM7MixLabels[k - 1].code) << k;

    // A step outside the list is its own code.
    for (int outside : { 68, 100, -1 })
        EXPECT_EQ (bricM7MixCode (outside), outside);
}

TEST (BricM7Knobs, ListsFitTheParametersAndFields)
{
    // The parameters' maxima: each list holds one more entry.
    struct Case { int parameter; std::size_t steps; };
    // The steps are list lengths, so a parameter's highest value is one less. Parameters 18 to 20
    // do not appear, as their values come from the time scales and not from a knob's list.
    const Case cases[] {
        { 1, 12 }, { 2, 11 }, { 3, 11 }, { 4, 21 }, { 5, 31 }, { 6, 71 }, { 7, 71 }, { 8, 32 }, { 9, 41 },
        { 10, 16 }, { 11, 12 }, { 12, 17 }, { 13, 37 }, { 14, 57 }, { 15, 27 }, { 16, 68 }, { 17, 68 },
    };
    // Has to stop the test on a mismatch, since the loop indexes both tables with the same i.
    ASSERT_EQ (bricM7Knobs.size(), std::size (cases));
    for (std::size_t i = 0; i < bricM7Knobs.size(); ++i)
    {
        const auto& knob = bricM7Knobs[i];
        SCOPED_TRACE (knob.parameterNumber);
        EXPECT_EQ (knob.parameterNumber, cases[i].parameter);
        EXPECT_EQ (knob.steps(), cases[i].steps);
        // Fatal because the next lines read through this pointer.
        ASSERT_NE (knob.field, nullptr);
        EXPECT_EQ (knob.field->parameterNumber, knob.parameterNumber);
        // One-nibble fields never need more than 16 steps.
        if (knob.field->nibbles == 1)
        {
            // A nibble holds 0 to 15, so a seventeenth step could not be stored. Delay Level, with
            // 16 steps, just fits.
            EXPECT_LE (knob.steps(), 16u);
        }
    }
    // The index is one below the parameter number, so these are parameters 6 and 7.
    EXPECT_EQ (bricM7Knobs[5].labels, bricM7Knobs[6].labels);   // Rolloff and Early Rolloff share one list
    // Compared by address: the knob must point at that very field object and not at a copy with
    // equal contents.
    EXPECT_EQ (bricM7Knobs[15].field, &bricM7WetMixField);
    EXPECT_EQ (bricM7Knobs[16].field, &bricM7DryMixField);
}
