#pragma once

#include <juce_core/juce_core.h>

#include <set>

// The stored ticks of a schedule filter: entry indices joined by ":".
class FilterTicks
{
public:
    // "2::4" gives 0, 2 and 4: each token's leading digits, 0 when none.
    static std::set<int> parse (const juce::String& text);
    static juce::String join (const std::set<int>& indices);
};
