/*
 * Runs a table of strings through DisplayText::escapeControls and checks each result exactly:
 * printable text, accented and Chinese included, stays as it is, while controls and invisible
 * direction or separator characters become visible escapes.
 */
#include "DisplayText.h"

#include <gtest/gtest.h>

namespace rkw::test
{
TEST (DisplayText, ControlAndDirectionCharactersShowAsEscapes)
{
    struct Case
    {
        const char* what;
        juce::String in;
        const char* out;
    };
    const Case cases[] = {
        { "plain text is kept", "Tape Machine (#2)", "Tape Machine (#2)" },
        { "other scripts are kept", juce::CharPointer_UTF8 ("Kompressor \xc3\xa4\xc3\xb6 \xe6\xb7\xb7\xe9\x9f\xb3"),
          "Kompressor \xc3\xa4\xc3\xb6 \xe6\xb7\xb7\xe9\x9f\xb3" },
        { "CR LF would split a menu row", "Two\r\nLines", "Two\\r\\nLines" },
        { "a tab", "A\tB", "A\\tB" },
        { "an escape sequence", "\x1b[31mRed", "\\x1B[31mRed" },
        { "DEL and C1", juce::String::charToString (0x7f) + juce::String::charToString (0x85), "\\x7F\\x85" },
        { "a right-to-left override", juce::String ("abc") + juce::String::charToString (0x202e) + "fed",
          "abc\\u202Efed" },
        { "an isolate and a mark", juce::String::charToString (0x2067) + "x" + juce::String::charToString (0x200f),
          "\\u2067x\\u200F" },
        { "a line separator", juce::String ("a") + juce::String::charToString (0x2028) + "b", "a\\u2028b" },
        { "empty", "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (DisplayText::escapeControls (c.in), juce::String (juce::CharPointer_UTF8 (c.out))) << c.what;
}
}
