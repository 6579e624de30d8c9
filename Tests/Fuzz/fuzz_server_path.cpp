// libFuzzer harness for the check of server-sent names: whatever the text,
// a path either is refused or lies inside the folder, made of exactly the
// text's elements.
#include "FuzzEnvironment.h"
#include "SafeServerPath.h"
#include "Utf8Text.h"

#include <string>

using rkw::fuzz::FuzzEnvironment;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzEnvironment::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const juce::File folder = FuzzEnvironment::userFolder().getChildFile ("Downloads");

    // Names arrive in protocol strings, which the decoder accepts only as
    // well-formed UTF-8 (shortest forms, no surrogates), and become text up
    // to their first NUL. JUCE's own check lets overlong forms through, which
    // its decoder then reads past their end: the protocol never hands it one.
    const std::string bytes (reinterpret_cast<const char*> (data), size);
    const auto name = bytes.substr (0, bytes.find ('\0'));
    if (! rkw::Utf8Text::isWellFormed (name.data(), name.size()))
        return 0;
    const auto text = juce::String::fromUTF8 (name.data(), int (name.size()));
    const auto resolved = rkw::SafeServerPath::resolve (folder, text);
    if (resolved == juce::File())
        return 0;

    FuzzEnvironment::require (resolved.isAChildOf (folder), "a resolved path lies inside its folder");

    juce::StringArray segments;
    segments.addTokens (text, "/", {});
    juce::File expected (folder);
    for (const auto& segment : segments)
    {
        FuzzEnvironment::require (rkw::SafeServerPath::isSafeSegment (segment), "every element of a resolved path is safe");
        expected = juce::File (expected.getFullPathName() + "/" + segment);
    }
    FuzzEnvironment::require (resolved.getFullPathName() == expected.getFullPathName(),
                              "a resolved path is the folder followed by the text's own elements");
    FuzzEnvironment::require (rkw::SafeServerPath::lastSegment (text) == resolved.getFileName(),
                              "the last element names the resolved file");
    return 0;
}
