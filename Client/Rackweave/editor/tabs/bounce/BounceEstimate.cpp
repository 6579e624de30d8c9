/*
 * Works out the length and price of a bounce and turns them into text. Both texts start from
 * totalMs, so they include the same extensions, and both give dashes when the sum is below 1 ms,
 * even if extensions would add time.
 */
#include "BounceEstimate.h"

juce::int64 BounceEstimate::totalMs (juce::int64 sumMs, int numFiles, int extensionId)
{
    // For 120000 ms, 3 files and id 6 this gives 120000 + 3 * 5000 = 135000.
    return sumMs + (juce::int64) numFiles * ((juce::int64) extensionId * 1000 - 1000);
}

float BounceEstimate::cost (juce::int64 total, float creditsPerHour)
{
    return (float) total / 3600000.0f * creditsPerHour;
}

juce::String BounceEstimate::clockText (juce::int64 ms)
{
    const auto secs = ms / 1000;
    return juce::String::formatted ("%02d:%02d:%02d", (int) (secs / 3600), (int) ((secs % 3600) / 60), (int) (secs % 60));
}

juce::String BounceEstimate::durationText (juce::int64 sumMs, int numFiles, int extensionId)
{
    if (sumMs < 1)
        return "--:--:--";
    return clockText (totalMs (sumMs, numFiles, extensionId));
}

juce::String BounceEstimate::costText (juce::int64 sumMs, int numFiles, int extensionId, float creditsPerHour)
{
    if (sumMs < 1)
        return "--";
    return juce::String (cost (totalMs (sumMs, numFiles, extensionId), creditsPerHour), 2) + " cr";
}

BounceEstimate::Warning BounceEstimate::warningFor (int horizonSec, juce::int64 durationSec, float costValue, float credits)
{
    // Tested first, so a conflict wins when credits are short too; equal values raise no warning.
    if ((juce::int64) horizonSec < durationSec)
        return Warning::reservationConflict;
    if (costValue > credits)
        return Warning::insufficientCredits;
    return Warning::none;
}
