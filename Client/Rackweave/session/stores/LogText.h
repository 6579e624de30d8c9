#pragma once

#include <juce_core/juce_core.h>

#include <exception>
#include <string>

namespace rkw
{
// Text that did not come from this program (the rack server's names and
// paths, the web service's replies, what a user typed), made safe for one
// line of the log: control characters (C0, DEL, C1), line and paragraph
// separators and the bidirectional controls become visible escapes ("\r",
// "\n", "\t", "\x1B", "\u202E"), and a backslash is doubled, so that no
// text can end a line, move a terminal's cursor or pose as an escape.
// Everything else, accented letters and symbols included, stays as it is.
class LogText
{
public:
    static juce::String outside (const juce::String& text);
    // Bytes as they came off the wire; bytes that are not well-formed UTF-8
    // read as Latin-1, as everywhere else outside text is read.
    static juce::String outside (const std::string& bytes);
    static juce::String outside (const char* bytes);

    // An exception's text: our own code and the libraries we use write it
    // as UTF-8, and it may quote outside text.
    static juce::String ofException (const std::exception& e);

    static bool needsEscape (juce::juce_wchar c);
};
}
