#pragma once

#include "PictureRow.h"

#include <vector>

namespace rkw::imagepack
{
// Reads manifest text: one picture per line, "path kind frames WxH [key=value ...]",
// '#' starts a comment, values with blanks are written in double quotes.
class ManifestReader
{
public:
    // Appends the rows of text to out; returns the problems found (empty on success).
    static juce::StringArray parse (const juce::String& text, const juce::String& sourceName,
                                    std::vector<PictureRow>& out);

    static juce::StringArray knownKinds();
};
}
