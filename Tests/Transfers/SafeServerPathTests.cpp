/*
 * Checks which relative paths resolve to a file below a download folder and which are refused,
 * then the rule for a single segment. Only paths are compared; nothing is created on disk.
 */
#include "SafeServerPath.h"

#include <gtest/gtest.h>

using rkw::SafeServerPath;

TEST (SafeServerPath, SegmentsAndResolvedPaths)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("rkw-downloads");

    // A null expectedRelative marks a path that must be refused.
    struct Case { const char* path; const char* expectedRelative; };
    // One bad segment refuses the whole path. Double and trailing slashes count as empty segments.
    // A tilde is refused at the start of any segment but allowed later, as in mix~1.wav.
    const std::vector<Case> cases {
        { "mix.wav", "mix.wav" },
        { "Bounces/mix.wav", "Bounces/mix.wav" },
        { "a b/c-d_e (1).aif", "a b/c-d_e (1).aif" },
        { "..", nullptr },
        { "../mix.wav", nullptr },
        { "Bounces/../../etc/passwd", nullptr },
        { "./mix.wav", nullptr },
        { "/etc/passwd", nullptr },
        { "Bounces//mix.wav", nullptr },
        { "Bounces/", nullptr },
        { "back\\slash.wav", nullptr },
        { "tab\there.wav", nullptr },
        { "new\nline.wav", nullptr },
        { "", nullptr },
        { "~", nullptr },
        { "~/mix.wav", nullptr },
        { "~root/.profile", nullptr },
        { "Bounces/~", nullptr },
        { "Bounces/~mix.wav", nullptr },
        { "mix~1.wav", "mix~1.wav" },
        { "~mix.wav", nullptr },
        { "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~a/ab", nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        const auto resolved = SafeServerPath::resolve (folder, juce::String::fromUTF8 (c.path));
        if (c.expectedRelative == nullptr)
        {
            // A refusal is an empty juce::File, not an exception.
            EXPECT_EQ (resolved, juce::File());
        }
        else
        {
            EXPECT_EQ (resolved, folder.getChildFile (c.expectedRelative));
            EXPECT_TRUE (resolved.isAChildOf (folder));
        }
    }

    // Thousands of elements: checked without climbing the tree one call per level.
    juce::String deep;
    // Builds 20000 nested folders, a path of 40007 characters.
    for (int i = 0; i < 20000; ++i)
        deep << "d/";
    deep << "mix.wav";
    EXPECT_TRUE (SafeServerPath::resolve (folder, deep).getFullPathName().startsWith (folder.getFullPathName() + "/d/d/"));

    EXPECT_EQ (SafeServerPath::lastSegment ("Bounces/sub/mix.wav"), "mix.wav");
    EXPECT_EQ (SafeServerPath::lastSegment ("mix.wav"), "mix.wav");
    // A trailing slash leaves an empty last segment, which callers must expect.
    EXPECT_EQ (SafeServerPath::lastSegment ("Bounces/"), "");
    // Letters beyond ASCII pass, while the control character 0x7f below does not.
    EXPECT_TRUE (SafeServerPath::isSafeSegment (juce::String::fromUTF8 ("m\xc3\xbcsik.wav")));
    EXPECT_FALSE (SafeServerPath::isSafeSegment ("del\x7f.wav"));
    EXPECT_FALSE (SafeServerPath::isSafeSegment ("~mix.wav"));
    EXPECT_TRUE (SafeServerPath::isSafeSegment ("mix~.wav"));
}
