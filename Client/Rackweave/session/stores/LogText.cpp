#include "LogText.h"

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
    if (size <= std::size_t (std::numeric_limits<int>::max()) && Utf8Text::isWellFormed (bytes, size))
        return juce::String::fromUTF8 (bytes, int (size));
    juce::String text;
    text.preallocateBytes (size * 2);
    for (std::size_t i = 0; i < size; ++i)
        text += juce::juce_wchar (static_cast<unsigned char> (bytes[i]));
    return text;
}
}

bool LogText::needsEscape (juce::juce_wchar c)
{
    const auto u = std::uint32_t (c);
    return u < 0x20 || (u >= 0x7f && u <= 0x9f)      // C0, DEL, C1
           || u == 0x2028 || u == 0x2029             // line and paragraph separators
           || (u >= 0x202a && u <= 0x202e)           // embeddings and overrides
           || (u >= 0x2066 && u <= 0x2069)           // isolates
           || u == 0x200e || u == 0x200f || u == 0x061c   // direction marks
           || u == 0xfeff;                           // a stray byte-order mark
}

juce::String LogText::outside (const juce::String& text)
{
    bool plain = true;
    for (auto p = text.getCharPointer(); ! p.isEmpty() && plain; ++p)
        plain = *p != '\\' && ! needsEscape (*p);
    if (plain)
        return text;

    juce::String out;
    out.preallocateBytes (text.getNumBytesAsUTF8() + 16);
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '\\')
            out << "\\\\";
        else if (c == '\r')
            out << "\\r";
        else if (c == '\n')
            out << "\\n";
        else if (c == '\t')
            out << "\\t";
        else if (! needsEscape (c))
            out += c;
        else if (std::uint32_t (c) <= 0xff)
            out << "\\x" << juce::String::toHexString (int (c)).paddedLeft ('0', 2).toUpperCase();
        else
            out << "\\u" << juce::String::toHexString (int (c)).paddedLeft ('0', 4).toUpperCase();
    }
    return out;
}

juce::String LogText::outside (const std::string& bytes)
{
    // A NUL would end JUCE's string early: it is shown like the other controls.
    juce::String out;
    std::size_t start = 0;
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
