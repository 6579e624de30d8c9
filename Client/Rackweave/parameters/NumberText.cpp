#include "NumberText.h"

#include <charconv>

namespace rkw
{
namespace
{
// Enough for the longest shortest form ("-2.2250738585072014e-308") and for
// fixed notation of any double with a few decimals.
constexpr int bufferSize = 400;

juce::String charsToString (const char* begin, const char* end)
{
    return juce::String (begin, static_cast<size_t> (end - begin));
}
}

juce::String NumberText::format (double value)
{
    char buffer[bufferSize];
    const auto result = std::to_chars (buffer, buffer + bufferSize, value);
    return charsToString (buffer, result.ec == std::errc() ? result.ptr : buffer);
}

juce::String NumberText::format (double value, int decimals)
{
    char buffer[bufferSize];
    const auto result = std::to_chars (buffer, buffer + bufferSize, value, std::chars_format::fixed,
                                       juce::jlimit (0, 20, decimals));
    return charsToString (buffer, result.ec == std::errc() ? result.ptr : buffer);
}

std::optional<double> NumberText::parse (const juce::String& text)
{
    const auto trimmed = text.trim();
    // JUCE reads "" and "-" as 0; only text with a digit can be a number.
    if (! trimmed.containsAnyOf ("0123456789"))
        return std::nullopt;
    // JUCE's reader works in the "C" locale whatever the process's locale is.
    auto p = trimmed.getCharPointer();
    const double value = juce::CharacterFunctions::readDoubleValue (p);
    if (! p.isEmpty())
        return std::nullopt;
    return value;
}

void NumberText::storeNumbersAsText (juce::ValueTree& tree)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        const auto& value = tree.getProperty (name);
        if (value.isDouble())
            tree.setProperty (name, format (static_cast<double> (value)), nullptr);
    }
    for (auto child : tree)
        storeNumbersAsText (child);
}
}
