// The BOUNCE tab's rules that need no server: estimate, warnings, rename,
// dates, the waveform's channel areas.
#include "BounceEstimate.h"
#include "BounceRename.h"
#include "BounceRowPainter.h"
#include "PeakPainter.h"
#include "WaveformComp.h"

#include <gtest/gtest.h>

namespace
{
TEST (BounceRules, DurationAndCostOfASource)
{
    struct Case
    {
        juce::int64 sumMs;
        int files, extensionId;
        float creditsPerHour;
        const char* duration;
        const char* cost;
    };
    const Case cases[] = {
        { 60000, 1, 3, 30.0f, "00:01:02", "0.52 cr" },            // "2 Secs"
        { 60000, 1, 1, 30.0f, "00:01:00", "0.50 cr" },            // "0 Secs"
        { 60000, 3, 9, 60.0f, "00:01:24", "1.40 cr" },            // "8 Secs" per file
        { 3723000, 1, 1, 0.0f, "01:02:03", "0.00 cr" },
        { 0, 1, 3, 30.0f, "--:--:--", "--" },                     // a zero-length source
        { 0, 0, 3, 30.0f, "--:--:--", "--" },                     // no source at all
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sumMs) + " ms, " + juce::String (c.files) + " files, id " + juce::String (c.extensionId));
        EXPECT_EQ (BounceEstimate::durationText (c.sumMs, c.files, c.extensionId), c.duration);
        EXPECT_EQ (BounceEstimate::costText (c.sumMs, c.files, c.extensionId, c.creditsPerHour), c.cost);
    }
    EXPECT_EQ (BounceEstimate::totalMs (60000, 1, 3), 62000);
}

TEST (BounceRules, OneWarningAtMostAndAReservationHidesACreditShortage)
{
    using W = BounceEstimate::Warning;
    struct Case
    {
        int horizonSec;
        juce::int64 durationSec;
        float cost, credits;
        W expected;
    };
    const Case cases[] = {
        { 30, 62, 0.5f, 100.0f, W::reservationConflict },
        { 30, 62, 5.0f, 1.0f, W::reservationConflict },     // both: the reservation wins
        { 86400, 62, 5.0f, 1.0f, W::insufficientCredits },
        { 62, 62, 0.5f, 0.5f, W::none },                     // ends as the unit leaves, costs what is left
        { 86400, 62, 0.0f, 0.0f, W::none },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.horizonSec) + " s horizon, " + juce::String (c.durationSec) + " s");
        EXPECT_EQ (BounceEstimate::warningFor (c.horizonSec, c.durationSec, c.cost, c.credits), c.expected);
    }
}

TEST (BounceRules, RenameKeepsTheOldExtension)
{
    struct Case
    {
        const char* oldName;
        const char* typed;
        const char* sent;   // empty: nothing is sent
    };
    const Case cases[] = {
        { "Take.wav", "Final", "Final.wav" },
        { "Take.wav", "Final.WAV", "Final.WAV" },
        { "Take.wav", "  Final  ", "Final.wav" },
        { "Take.wav", "   ", "" },
        { "Take.wav", "Take.wav", "" },
        { "Take.1", "Final", "Final.1" },          // a folder's "extension" too
        { "Take", "Final", "Final" },
        { "mix.final.aif", "Master", "Master.aif" },
        { "Take.wav", "a/b", "" },                 // would be two path elements
        { "Take", "..", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.oldName) + " -> \"" + c.typed + "\"");
        EXPECT_EQ (BounceRename::nameToSend (c.oldName, c.typed), c.sent);
    }
}

TEST (BounceRules, CreationTimesReadAsLocalDatesWithOrdinals)
{
    struct Case
    {
        int day;
        const char* text;
    };
    const Case cases[] = {
        { 1, "Mar 1st, 2025 14:03:09" },  { 2, "Mar 2nd, 2025 14:03:09" },  { 3, "Mar 3rd, 2025 14:03:09" },
        { 5, "Mar 5th, 2025 14:03:09" },  { 11, "Mar 11th, 2025 14:03:09" }, { 12, "Mar 12th, 2025 14:03:09" },
        { 13, "Mar 13th, 2025 14:03:09" }, { 21, "Mar 21st, 2025 14:03:09" }, { 22, "Mar 22nd, 2025 14:03:09" },
        { 23, "Mar 23rd, 2025 14:03:09" }, { 31, "Mar 31st, 2025 14:03:09" },
    };
    for (const auto& c : cases)
    {
        const auto ms = juce::Time (2025, 2, c.day, 14, 3, 9, 250, true).toMilliseconds();
        EXPECT_EQ (BounceRowPainter::dateText (ms), c.text);
    }
    EXPECT_EQ (BounceRowPainter::dateText (juce::Time (2024, 11, 24, 0, 0, 0, 0, true).toMilliseconds()),
               "Dec 24th, 2024 00:00:00");
}

TEST (BounceRules, WaveformChannelsShareTheHeightInIntegerHalves)
{
    using R = juce::Rectangle<int>;
    EXPECT_EQ (WaveformComp::channelAreas (470, 80, 2), (std::vector<R> { { 1, 1, 468, 39 }, { 1, 40, 468, 39 } }));
    EXPECT_EQ (WaveformComp::channelAreas (470, 81, 2), (std::vector<R> { { 1, 1, 468, 39 }, { 1, 40, 468, 40 } }));
    EXPECT_EQ (WaveformComp::channelAreas (470, 80, 1), (std::vector<R> { { 1, 1, 468, 78 } }));
    EXPECT_EQ (WaveformComp::channelAreas (470, 80, 3).size(), 2u);   // the third is not drawn
    EXPECT_TRUE (WaveformComp::channelAreas (470, 80, 0).empty());
}

TEST (BounceRules, WaveformColumnsCoverTheScaledWidth)
{
    juce::Image image (juce::Image::ARGB, 200, 40, true);
    {
        juce::Graphics g (image);
        PeakPainter::drawPeaks (g, { 0, 0, 200, 40 }, { { -0.5f, 0.5f } }, juce::Colours::white, 0.5f);
    }
    // A single pair shows in every column of the first half, none after.
    EXPECT_GT (image.getPixelAt (0, 20).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (99, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (100, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (50, 2).getAlpha(), 0);   // above the maximum
}

TEST (BounceRules, RowsPaintTheirStateProgressAndSelection)
{
    const auto paint = [] (const BounceEntry& entry, int row, bool selected) {
        juce::Image image (juce::Image::ARGB, 400, 24, true);
        juce::Graphics g (image);
        BounceRowPainter::paintBounceRow (g, entry, row, 400, 24, selected);
        return image;
    };
    juce::ValueTree busy ("file");
    busy.setProperty ("name", "Bounce-1.wav", nullptr).setProperty ("state", "bouncing", nullptr).setProperty ("progress", 0.5, nullptr);
    juce::ValueTree idle ("file");
    idle.setProperty ("name", "Mix.wav", nullptr).setProperty ("created_at", (juce::int64) 1741183389000, nullptr);
    juce::ValueTree folder ("dir");
    folder.setProperty ("name", "Take", nullptr);

    // The bar covers the progress's share of the width, in dodger blue brightened.
    const auto bar = paint ({ busy, "Bounces/Bounce-1.wav", false }, 0, false);
    // Read back through the image's premultiplied store: a step or two off.
    const auto shown = bar.getPixelAt (150, 1);
    const juce::Colour wanted (0x8c5eafffu);
    EXPECT_EQ (shown.getAlpha(), wanted.getAlpha());
    EXPECT_NEAR (shown.getRed(), wanted.getRed(), 2);
    EXPECT_NEAR (shown.getGreen(), wanted.getGreen(), 2);
    EXPECT_NEAR (shown.getBlue(), wanted.getBlue(), 2);
    EXPECT_EQ (bar.getPixelAt (250, 1).getAlpha(), 0);

    // Odd rows are lighter; a selected file row is tinted; a folder row never shows the selection.
    EXPECT_EQ (paint ({ idle, "Bounces/Mix.wav", false }, 1, false).getPixelAt (150, 1).getAlpha(), 26);
    EXPECT_EQ (paint ({ idle, "Bounces/Mix.wav", false }, 0, false).getPixelAt (150, 1).getAlpha(), 0);
    EXPECT_GT (paint ({ idle, "Bounces/Mix.wav", false }, 0, true).getPixelAt (150, 1).getAlpha(), 70);
    EXPECT_EQ (paint ({ folder, "Bounces/Take", true }, 0, true).getPixelAt (150, 1).getAlpha(), 13);

    // A file in a sub-folder is indented by 16: its icon starts further right.
    const auto top = paint ({ idle, "Bounces/Mix.wav", false }, 0, false);
    const auto inner = paint ({ idle, "Bounces/Take/Mix.wav", false, true }, 0, false);
    EXPECT_GT (top.getPixelAt (6, 12).getAlpha(), 0);
    EXPECT_EQ (inner.getPixelAt (6, 12).getAlpha(), 0);
    EXPECT_GT (inner.getPixelAt (22, 12).getAlpha(), 0);

    // A "/" inside a result's own name is no sub-folder: the row stays where
    // the top-level rows are.
    juce::ValueTree slashed ("file");
    slashed.setProperty ("name", "Mix/Take 2.wav", nullptr);
    const auto named = paint ({ slashed, "Bounces/Mix/Take 2.wav", false, false }, 0, false);
    EXPECT_GT (named.getPixelAt (6, 12).getAlpha(), 0);
    EXPECT_EQ (named.getPixelAt (22, 12).getAlpha(), top.getPixelAt (22, 12).getAlpha());
}
}

