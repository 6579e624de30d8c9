/*
 * Turns outside bytes or strings into text for one log line. Bytes are decoded by fromWire first
 * and then escaped with backslashes doubled; the exception and C string forms join the same path.
 */
#include "LogText.h"

#include "DisplayText.h"
#include "Utf8Text.h"

#include <cstring>
#include <limits>

namespace rkw
{
namespace
{
// Unlike a file's text, a wire text has no byte-order mark to honour.
juce::String fromWire (const char* bytes, std::size_t size)
{
    if (size == 0)
        return {};
    // fromUTF8 takes an int length, so a larger input goes through the byte loop below.
    if (size <= std::size_t (std::numeric_limits<int>::max()) && Utf8Text::isWellFormed (bytes, size))
        return juce::String::fromUTF8 (bytes, int (size));
    juce::String text;
    // A byte read as Latin-1 is at most U+00FF, which needs no more than two bytes in UTF-8.
    text.preallocateBytes (size * 2);
    for (std::size_t i = 0; i < size; ++i)
        text += juce::juce_wchar (static_cast<unsigned char> (bytes[i]));
    return text;
}
}

bool LogText::needsEscape (juce::juce_wchar c)
{
    return DisplayText::needsEscape (c);
}

juce::String LogText::outside (const juce::String& text)
{
    return DisplayText::escape (text, true);
}

juce::String LogText::outside (const std::string& bytes)
{
    // A NUL would end JUCE's string early: it is shown like the other controls.
    juce::String out;
    std::size_t start = 0;
    // Each piece is escaped before the literal \x00 is added, so that escape's own backslash is
    // not doubled: a, NUL, b gives a\x00b.
    for (std::size_t nul; (nul = bytes.find ('\0', start)) != std::string::npos; start = nul + 1)
        out << outside (fromWire (bytes.data() + start, nul - start)) << "\\x00";
    return out + outside (fromWire (bytes.data() + start, bytes.size() - start));
}

juce::String LogText::outside (const char* bytes)
{
    return bytes != nullptr ? outside (fromWire (bytes, std::strlen (bytes))) : juce::String();
}

juce::String LogText::ofException (const std::exception& e)
{
    return outside (e.what());
}
}
