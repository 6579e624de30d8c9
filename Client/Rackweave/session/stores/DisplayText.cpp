/*
 * Replaces control and invisible formatting characters by printable escapes. needsEscape decides
 * which characters are affected, and escape first scans for one, then builds a new string only if
 * it found any.
 */
#include "DisplayText.h"

namespace rkw
{
bool DisplayText::needsEscape (juce::juce_wchar c) noexcept
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f)         // C0, DEL, C1
        || c == 0x061c || c == 0x200e || c == 0x200f    // direction marks
        || (c >= 0x202a && c <= 0x202e)                 // embeddings and overrides
        || (c >= 0x2066 && c <= 0x2069)                 // isolates
        || c == 0x2028 || c == 0x2029                   // line and paragraph separators
        || c == 0xfeff;                                 // a stray byte-order mark
}

juce::String DisplayText::escape (const juce::String& text, bool doubleBackslashes)
{
    const auto escaped = [doubleBackslashes] (juce::juce_wchar c) {
        // The backslash counts only when doubling is asked for, so the branch that writes two of
        // them is never reached for escapeControls.
        return needsEscape (c) || (doubleBackslashes && c == '\\');
    };
    bool clean = true;
    for (auto p = text.getCharPointer(); clean && ! p.isEmpty();)
        clean = ! escaped (p.getAndAdvance());
    if (clean)
        return text;

    juce::String out;
    out.preallocateBytes (text.getNumBytesAsUTF8() + 16);
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (! escaped (c))
            out << juce::String::charToString (c);
        else if (c == '\\')
            out << "\\\\";
        else if (c == '\r')
            out << "\\r";
        else if (c == '\n')
            out << "\\n";
        else if (c == '\t')
            out << "\\t";
        else if (c < 0x100)
            out << "\\x" << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
        else
            out << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4).toUpperCase();
    }
    return out;
}
}
