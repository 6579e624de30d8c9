/*
 * Pins down the exact wording of the tab's text helpers, which are static and so need no session,
 * simulator or component. Numbers go in directly, and file details go in as hand-built value trees
 * with the properties the information text reads. The cases sit mostly at the edges: zero and
 * negative sizes, unit changes, clamped percentages and missing dates.
 */
#include "SourceComp.h"

#include <gtest/gtest.h>

// Whole kilobytes below one megabyte: the general number format would
// show 10000 bytes as 9.76562 KB.
TEST (SourceTexts, StorageAndSizesRoundToWholeKilobytes)
{
    struct Case
    {
        juce::int64 bytes;
        const char* storage;
        const char* size;
    };
    // Storage is blank for zero or less, while a size still reads 0 KB. 1536 bytes are 1.5 KB and
    // round up to 2; 1048575 is one byte short of a megabyte, so it stays at 1024 KB.
    const Case cases[] = {
        { 0, "", "Size: 0 KB" },
        { -5, "", "Size: 0 KB" },
        { 1, "0 KB", "Size: 0 KB" },
        { 10000, "10 KB", "Size: 10 KB" },
        { 1536, "2 KB", "Size: 2 KB" },
        { 1048575, "1024 KB", "Size: 1024 KB" },
        { 1048576, "1.0 MB", "Size: 1.0 MB" },
        { 5 * 1048576 + 524288, "5.5 MB", "Size: 5.5 MB" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (SourceComp::storageText (c.bytes), c.storage) << c.bytes;
        EXPECT_EQ (SourceComp::sizeText (c.bytes), c.size) << c.bytes;
    }
}

TEST (SourceTexts, CountersAndDeliveryPercentages)
{
    // One file done means the second is under way; with all four done the number stops at the
    // total.
    EXPECT_EQ (SourceComp::uploadCounterText (4, 1), "Uploading file 2 of 4");
    EXPECT_EQ (SourceComp::uploadCounterText (4, 4), "Uploading file 4 of 4");
    // The second argument is what remains: (200 - 150) / 200 is 25%. Nothing remaining still shows
    // 99%, more remaining than the total shows 0%, and a zero total gives no percentage.
    EXPECT_EQ (SourceComp::deliveryText (200, 150), "Sending audio to server: 25%");
    EXPECT_EQ (SourceComp::deliveryText (200, 0), "Sending audio to server: 99%");
    EXPECT_EQ (SourceComp::deliveryText (200, 300), "Sending audio to server: 0%");
    EXPECT_EQ (SourceComp::deliveryText (0, 0), "Sending audio to server...");
}

TEST (SourceTexts, FileInformationLines)
{
    juce::ValueTree root ("files");
    juce::ValueTree bounces ("dir"), inner ("dir"), file ("file"), plain ("file");
    bounces.setProperty ("name", "Bounces", nullptr);
    inner.setProperty ("name", "Mixes", nullptr);
    root.appendChild (bounces, nullptr);
    bounces.appendChild (inner, nullptr);
    // Two levels below "Bounces", so "Created" cannot depend on the direct parent's name.
    inner.appendChild (file, nullptr);
    root.appendChild (plain, nullptr);
    // Months count from 0, so 2 is March.
    const juce::Time created (2026, 2, 22, 9, 5, 7);   // 22 March, local time
    // Copies of a ValueTree share one node, so setting through n changes file and plain.
    for (auto n : { file, plain })
    {
        n.setProperty ("name", "mix.wav", nullptr);
        n.setProperty ("sample_rate", 44100, nullptr);
        n.setProperty ("bit_depth", 24, nullptr);
        n.setProperty ("num_channels", 2, nullptr);
        // 3600 + 120 + 3 seconds, shown as 1:02:03.
        n.setProperty ("duration_ms", (juce::int64) 3723000, nullptr);
        n.setProperty ("size", (juce::int64) 10000, nullptr);
        n.setProperty ("created_at", created.toMilliseconds(), nullptr);
    }
    EXPECT_EQ (SourceComp::fileInfoText (file),
               "mix.wav\nCreated: Mar 22nd, 2026 09:05:07\nDur: 1:02:03  |  Size: 10 KB\n44.1 kHz  |  24-bit  |  2 ch");
    // A zero time drops the date line, and a rate of 800 stays in Hz.
    plain.setProperty ("created_at", 0, nullptr);
    plain.setProperty ("duration_ms", 65000, nullptr);
    plain.setProperty ("sample_rate", 800, nullptr);
    EXPECT_EQ (SourceComp::fileInfoText (plain), "mix.wav\nDur: 1:05  |  Size: 10 KB\n800 Hz  |  24-bit  |  2 ch");
    plain.setProperty ("created_at", created.toMilliseconds(), nullptr);
    EXPECT_TRUE (SourceComp::fileInfoText (plain).contains ("\nUploaded: Mar 22nd"));
    plain.setProperty ("state", "uploading", nullptr);
    EXPECT_EQ (SourceComp::fileInfoText (plain), "");
    EXPECT_EQ (SourceComp::fileInfoText (inner), "");
    EXPECT_EQ (SourceComp::fileInfoText ({}), "");

    const char* suffixes[] = { "st", "nd", "rd", "th" };
    // 11 to 13 take "th" despite their last digit.
    const struct { int day; int suffix; } days[] = { { 1, 0 }, { 2, 1 }, { 3, 2 }, { 4, 3 }, { 11, 3 }, { 12, 3 }, { 13, 3 },
                                                    { 21, 0 }, { 22, 1 }, { 23, 2 }, { 30, 3 }, { 31, 0 } };
    for (auto d : days)
        EXPECT_TRUE (SourceComp::dateText (juce::Time (2026, 0, d.day, 12, 0)).startsWith (
            "Jan " + juce::String (d.day) + suffixes[d.suffix] + ", 2026 12:00:00"))
            << d.day;
}
