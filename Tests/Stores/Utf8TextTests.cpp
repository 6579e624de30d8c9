#include "Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

using rkw::Utf8Text;

// Text from outside is valid for the framework whatever its bytes: UTF-8 as
// it is, anything else byte for byte as Latin-1, so no character is lost.
TEST (Utf8Text, EveryByteSequenceBecomesValidText)
{
    struct Row
    {
        std::string bytes;
        const char* utf8;   // the text expected, as UTF-8
    };
    const Row rows[] = {
        { "{\"auth\":\"yes\"}", "{\"auth\":\"yes\"}" },
        { "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5" },
        { "\xef\xbb\xbf<user/>", "<user/>" },                   // byte-order mark dropped
        { "caf\xe9", "caf\xc3\xa9" },                            // Latin-1
        { "\xff\xa3.", "\xc3\xbf\xc2\xa3." },
        { "ab\xe2\x82", "ab\xc3\xa2\xc2\x82" },                   // cut short at the end
        { "\xc0\xaf", "\xc3\x80\xc2\xaf" },                      // overlong
        { "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80" },          // surrogate
        { "\xf4\x90\x80\x80", "\xc3\xb4\xc2\x90\xc2\x80\xc2\x80" },  // beyond U+10FFFF
        { std::string ("a\0b\xe9", 4), "ab\xc3\xa9" },
        { std::string ("\xff\xfe" "a\0\xe9\0", 6), "a\xc3\xa9" },  // UTF-16 with its mark
        { std::string ("\xfe\xff" "\0a\xd8\x3c\xdf\xb5\xd8\x00" "\0b\xdc", 13), "a\xf0\x9f\x8e\xb5\xef\xbf\xbd" "b" },
        { "", "" },
    };
    for (const auto& row : rows)
    {
        const auto text = Utf8Text::fromBytes (row.bytes.data(), row.bytes.size());
        EXPECT_EQ (text.toStdString(), std::string (row.utf8)) << juce::String::toHexString (row.bytes.data(), int (row.bytes.size()));
        EXPECT_TRUE (Utf8Text::isWellFormed (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }
}
