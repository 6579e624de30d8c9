/*
 * Converts between tick text and a sorted set of indices, so duplicates collapse and the output
 * ascends: "3:1:3" parses to 1 and 3, which join as "1:3".
 */
#include "FilterTicks.h"

std::set<int> FilterTicks::parse (const juce::String& text)
{
    std::set<int> indices;
    if (text.isEmpty())
        return indices;
    juce::StringArray tokens;
    tokens.addTokens (text, ":", {});
    for (const auto& token : tokens)
        indices.insert (token.getIntValue());
    return indices;
}

juce::String FilterTicks::join (const std::set<int>& indices)
{
    juce::StringArray parts;
    for (int i : indices)
        parts.add (juce::String (i));
    return parts.joinIntoString (":");
}
