#pragma once

#include <juce_core/juce_core.h>

namespace rkw
{
// Checks names that the rack server sends before they become local paths: a
// server name must never lead outside the folder it is meant for.
class SafeServerPath
{
public:
    // A single path element: non-empty, not "." or "..", not starting with
    // "~", no separators and no control characters.
    static bool isSafeSegment (const juce::String& segment);

    // The last element of a server path ("Bounces/mix.wav" gives "mix.wav");
    // empty when the path ends in a separator or is empty.
    static juce::String lastSegment (const juce::String& serverPath);

    // folder / relativePath, where relativePath is made of "/"-separated
    // elements. Returns juce::File() when an element is unsafe or the result
    // would not lie inside folder.
    static juce::File resolve (const juce::File& folder, const juce::String& relativePath);

    // True when target's parent folder, with every link on the way followed,
    // lies in folder (links followed too) or is folder itself. False when
    // the parent does not exist.
    static bool isReallyInside (const juce::File& folder, const juce::File& target);
};
}
