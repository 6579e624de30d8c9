#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <vector>

namespace rkw
{
// Text from bytes that come from outside: files of the data folders, a
// host's saved state, web replies. JUCE's strings must hold valid UTF-8
// (walking one that does not reads past its end), so bytes that are not
// well-formed UTF-8 are read as Latin-1, which keeps every byte's character.
// A UTF-8 byte-order mark is dropped; a UTF-16 one selects UTF-16.
class Utf8Text
{
public:
    static juce::String fromBytes (const void* data, std::size_t size);
    static juce::String fromFile (const juce::File& file);

    // Well-formed UTF-8 without NUL: shortest forms, no surrogates, at most U+10FFFF.
    static bool isWellFormed (const void* data, std::size_t size);

private:
    static juce::String fromUtf16 (const unsigned char* bytes, std::size_t size, bool bigEndian);
    // The string of the code points (none of them 0).
    static juce::String fromCodePoints (const std::vector<juce::juce_wchar>& codePoints);
};
}
