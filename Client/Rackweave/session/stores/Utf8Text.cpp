/*
 * Turns bytes of unknown encoding into a juce::String. fromFile loads the bytes and hands them to
 * fromBytes, which looks for a UTF-16 mark, then a UTF-8 mark, then asks isWellFormed, and
 * otherwise takes each byte as one character. The UTF-16 and byte-wise paths drop zeros and both
 * end in fromCodePoints. No state is kept between calls.
 */
#include "Utf8Text.h"

#include <climits>
#include <cstdint>
#include <vector>

namespace rkw
{
bool Utf8Text::isWellFormed (const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    for (std::size_t i = 0; i < size;)
    {
        const unsigned char lead = bytes[i];
        // Stays 0 for a byte that cannot start a sequence (0x80 to 0xbf, or 0xf8 and above), which
        // is refused below.
        std::size_t length = 0;
        std::uint32_t c = 0, lowest = 0;
        if (lead < 0x80)
            length = 1, c = lead;
        else if ((lead & 0xe0) == 0xc0)
            length = 2, c = lead & 0x1fu, lowest = 0x80;
        else if ((lead & 0xf0) == 0xe0)
            length = 3, c = lead & 0x0fu, lowest = 0x800;
        else if ((lead & 0xf8) == 0xf0)
            length = 4, c = lead & 0x07u, lowest = 0x10000;
        // Compared with what is left, so a sequence cut off at the end is refused before its
        // missing bytes are read.
        if (length == 0 || length > size - i)
            return false;
        for (std::size_t k = 1; k < length; ++k)
        {
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;
            // Six bits per continuation byte: e2 82 ac goes 0x2, 0x82, 0x20ac.
            c = (c << 6) | (bytes[i + k] & 0x3fu);
        }
        // Comparing with lowest refuses overlong forms: c0 af decodes to 0x2f, which is below
        // 0x80.
        if (c == 0 || c < lowest || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}

juce::String Utf8Text::fromCodePoints (const std::vector<juce::juce_wchar>& codePoints)
{
    if (codePoints.empty())
        return {};
    const juce::CharPointer_UTF32 start (codePoints.data());
    return juce::String (start, start + int (codePoints.size()));
}

juce::String Utf8Text::fromUtf16 (const unsigned char* bytes, std::size_t size, bool bigEndian)
{
    // Read byte by byte: the buffer need not be aligned for 16-bit loads.
    // An unpaired surrogate reads as U+FFFD.
    auto unit = [&] (std::size_t i) {
        return bigEndian ? std::uint32_t ((bytes[i] << 8) | bytes[i + 1]) : std::uint32_t (bytes[i] | (bytes[i + 1] << 8));
    };
    // Gathered first and made into a string once: appending to a string one
    // character at a time walks the whole string each time.
    std::vector<juce::juce_wchar> text;
    text.reserve (size / 2);
    // An odd last byte is ignored, since unit reads two bytes.
    for (std::size_t i = 0; i + 1 < size; i += 2)
    {
        auto c = unit (i);
        if (c >= 0xd800 && c <= 0xdbff && i + 3 < size && unit (i + 2) >= 0xdc00 && unit (i + 2) <= 0xdfff)
        {
            // For example d83d de00 gives 0x10000 + 0xf400 + 0x200 = 0x1f600.
            c = 0x10000 + ((c - 0xd800) << 10) + (unit (i + 2) - 0xdc00);
            i += 2;
        }
        else if (c >= 0xd800 && c <= 0xdfff)
        {
            c = 0xfffd;
        }
        // A zero would end the string early.
        if (c != 0)
            text.push_back (juce::juce_wchar (c));
    }
    return fromCodePoints (text);
}

juce::String Utf8Text::fromBytes (const void* data, std::size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    const auto* bytes = static_cast<const unsigned char*> (data);
    if (size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
        return fromUtf16 (bytes + 2, size - 2, bytes[0] == 0xfe);
    if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
    {
        bytes += 3;
        size -= 3;
    }
    // fromUTF8 takes its size as an int, hence the bound.
    if (size <= std::size_t (INT_MAX) && isWellFormed (bytes, size))
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), int (size));

    std::vector<juce::juce_wchar> text;
    text.reserve (size);
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] != 0)
            text.push_back (juce::juce_wchar (bytes[i]));
    return fromCodePoints (text);
}

juce::String Utf8Text::fromFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // An unreadable file gives the same empty string as an empty one, so callers cannot tell them
    // apart.
    if (! file.loadFileAsData (bytes))
        return {};
    return fromBytes (bytes.getData(), bytes.getSize());
}
}
