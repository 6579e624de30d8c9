#include "LogText.h"
#include "Utf8Text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using rkw::LogText;

// Outside text never breaks a log line or reaches a terminal as a control:
// every control shows as a visible escape, a backslash is doubled so that an
// escape in the text cannot pass for one of ours, and everything printable
// (accents, symbols, other scripts) stays as it came.
TEST (LogText, OutsideTextIsEscapedAndPrintableTextKept)
{
    struct Row
    {
        std::string bytes;   // as they came off the wire
        const char* logged;  // the log's text, as UTF-8
    };
    const Row rows[] = {
        { "Bounce-1.wav", "Bounce-1.wav" },
        { "\x1b[2J\x1b[31mred", "\\x1B[2J\\x1B[31mred" },                       // terminal sequences
        { "name\r\nfake line: connection lost complete", "name\\r\\nfake line: connection lost complete" },
        { "tab\there", "tab\\there" },
        { std::string ("nul\0after", 9), "nul\\x00after" },
        { "bell\x07 del\x7f", "bell\\x07 del\\x7F" },
        { "C1 \xc2\x9b" "31m", "C1 \\x9B31m" },                                 // the one-character CSI
        { "\xe2\x80\xae" "vaw.exe", "\\u202Evaw.exe" },                         // right-to-left override
        { "a\xe2\x80\xa8" "b\xe2\x80\xa9" "c", "a\\u2028b\\u2029c" },           // line and paragraph separators
        { "\xe2\x81\xa6" "x\xe2\x81\xa9", "\\u2066x\\u2069" },                  // isolates
        { "C:\\Mixes\\x1B", "C:\\\\Mixes\\\\x1B" },                             // a backslash cannot pose as an escape
        { "Gr\xc3\xb6\xc3\x9f" "e \xe2\x82\xac \xe9\x9f\xb3 \xf0\x9f\x8e\xb5", "Gr\xc3\xb6\xc3\x9f" "e \xe2\x82\xac \xe9\x9f\xb3 \xf0\x9f\x8e\xb5" },
        { "caf\xe9\x1b", "caf\xc3\xa9\\x1B" },                                  // not UTF-8: read as Latin-1
        { "", "" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String::toHexString (row.bytes.data(), int (row.bytes.size())).toStdString());
        EXPECT_EQ (LogText::outside (row.bytes).toStdString(), std::string (row.logged));
        // Text already read into a string is escaped the same way.
        if (rkw::Utf8Text::isWellFormed (row.bytes.data(), row.bytes.size()))
            EXPECT_EQ (LogText::outside (juce::String::fromUTF8 (row.bytes.data(), int (row.bytes.size()))).toStdString(),
                       std::string (row.logged));
    }
}

// An exception's text is UTF-8: it is logged once encoded, never as the
// Latin-1 reading of its bytes.
TEST (LogText, ExceptionTextsAreReadAsUtf8)
{
    const std::runtime_error e ("\xc3\x9c" "berlauf \xe2\x80\x93 \xe9\x9f\xb3 \xe2\x9c\x93");
    EXPECT_EQ (LogText::ofException (e).toStdString(), std::string (e.what()));
    EXPECT_EQ (LogText::ofException (e).length(), 14);
    const std::runtime_error quoting ("unknown name \"a\x1b[0m\"");
    EXPECT_EQ (LogText::ofException (quoting).toStdString(), "unknown name \"a\\x1B[0m\"");
}
