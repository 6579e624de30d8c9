#pragma once

#include <juce_core/juce_core.h>

// The duration and cost of a bounce as the tab shows them before it starts,
// and which warning, if any, a start must pass first.
class BounceEstimate
{
public:
    enum class Warning
    {
        none,
        reservationConflict,
        insufficientCredits
    };

    // sumMs of the source files plus each file's extension (extensionId is
    // the extension box's id: seconds + 1).
    static juce::int64 totalMs (juce::int64 sumMs, int numFiles, int extensionId);
    static float cost (juce::int64 totalMs, float creditsPerHour);

    // "hh:mm:ss" of the total, "--:--:--" when the files hold no audio.
    static juce::String durationText (juce::int64 sumMs, int numFiles, int extensionId);
    // The total's cost with two decimals and " cr", "--" when no audio.
    static juce::String costText (juce::int64 sumMs, int numFiles, int extensionId, float creditsPerHour);
    // "%02d:%02d:%02d" of whole seconds.
    static juce::String clockText (juce::int64 ms);

    // A unit leaving before the end hides a credit shortage: one warning at most.
    static Warning warningFor (int reservationHorizonSec, juce::int64 durationSec, float cost, float credits);
};
