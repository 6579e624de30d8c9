#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace rkw
{
// Numbers as text in stored files and replies, the same in every locale. A
// host may switch the process's C locale (setlocale) or C++ locale
// (std::locale::global) to one with a decimal comma; the C library's
// conversions follow the first, JUCE's double-to-text follows the second.
// What is written here reads back in any locale as the same number.
class NumberText
{
public:
    // The shortest text that reads back as exactly the same double.
    static juce::String format (double value);
    // Rounded to a fixed number of decimals.
    static juce::String format (double value, int decimals);

    // The number the text is, with nothing else in it but blanks around it;
    // none when it is no number. Overflow gives an infinity: callers that
    // need a finite value check it.
    static std::optional<double> parse (const juce::String& text);

    // Turns every double property of the tree and of all its children into
    // its text, so that writing the tree out does not depend on the locale.
    static void storeNumbersAsText (juce::ValueTree& tree);
};
}
