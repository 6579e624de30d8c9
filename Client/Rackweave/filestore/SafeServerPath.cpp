#include "SafeServerPath.h"

#include <climits>
#include <cstdlib>

namespace rkw
{
bool SafeServerPath::isSafeSegment (const juce::String& segment)
{
    if (segment.isEmpty() || segment == "." || segment == "..")
        return false;

    // juce::File reads a leading "~" as a home folder ("~" or "~user").
    if (segment.startsWithChar ('~'))
        return false;

    for (auto p = segment.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

juce::String SafeServerPath::lastSegment (const juce::String& serverPath)
{
    return serverPath.fromLastOccurrenceOf ("/", false, false);
}

juce::File SafeServerPath::resolve (const juce::File& folder, const juce::String& relativePath)
{
    if (folder == juce::File() || relativePath.isEmpty())
        return {};

    juce::StringArray segments;
    segments.addTokens (relativePath, "/", {});

    juce::File result (folder);
    for (const auto& segment : segments)
    {
        if (! isSafeSegment (segment))
            return {};
        result = result.getChildFile (segment);
    }

    // A comparison of the paths' text: the framework's own check climbs one
    // parent per call, so a path of thousands of elements overflows the stack.
    auto prefix = folder.getFullPathName();
    if (! prefix.endsWithChar (juce::File::getSeparatorChar()))
        prefix += juce::File::getSeparatorString();
    if (! result.getFullPathName().startsWith (prefix))
        return {};
    return result;
}

namespace
{
// The path with every link followed; empty when it does not exist.
juce::String realPathOf (const juce::File& file)
{
    char resolved[PATH_MAX];
    if (::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};
    return juce::String::fromUTF8 (resolved);
}
}

bool SafeServerPath::isReallyInside (const juce::File& folder, const juce::File& target)
{
    const auto base = realPathOf (folder);
    const auto parent = realPathOf (target.getParentDirectory());
    if (base.isEmpty() || parent.isEmpty())
        return false;
    if (parent == base)
        return true;
    const auto prefix = base.endsWithChar ('/') ? base : base + "/";
    return parent.startsWith (prefix);
}
}
