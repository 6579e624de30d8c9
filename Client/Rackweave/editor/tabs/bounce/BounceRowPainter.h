#pragma once

#include "BounceEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Draws the rows of the bounce result list and of the source list. The
// caller holds the file store's lock: the rows read the shared tree's nodes.
class BounceRowPainter
{
public:
    static void paintBounceRow (juce::Graphics& g, const BounceEntry& entry, int row, int width, int height,
                                bool selected);
    static void paintFileSetRow (juce::Graphics& g, const juce::ValueTree& node, int row, int width, int height,
                                 bool selected);

    // "Mar 5th, 2025 14:03:09" in local time.
    static juce::String dateText (juce::int64 createdAtMs);
    // "bouncing" and "downloading" rows show progress; any other state is idle.
    static bool isBusy (const juce::ValueTree& node);

    static constexpr juce::uint32 lightBlue = 0xffadd8e6;
    static constexpr juce::uint32 lightGreen = 0xff90ee90;
};
