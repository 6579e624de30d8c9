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

// JUCE's reader adds up an exponent's digits in an int, which overflows (and
// is undefined) past nine significant digits. Every exponent that long lies
// beyond the range of a double, so nine nines stand for it unchanged: the
// number still reads as infinity or zero.
juce::String withBoundedExponent (const juce::String& text)
{
    const int e = text.indexOfAnyOf ("eE");
    if (e < 0)
        return text;
    int digitsStart = e + 1;
    if (digitsStart < text.length() && (text[digitsStart] == '+' || text[digitsStart] == '-'))
        ++digitsStart;
    int digitsEnd = digitsStart;
    while (digitsEnd < text.length() && juce::CharacterFunctions::isDigit (text[digitsEnd]))
        ++digitsEnd;
    int significant = digitsStart;
    while (significant < digitsEnd && text[significant] == '0')
        ++significant;
    if (digitsEnd - significant <= 9)
        return text;
    return text.substring (0, digitsStart) + "999999999" + text.substring (digitsEnd);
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
    const auto trimmed = withBoundedExponent (text.trim());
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
