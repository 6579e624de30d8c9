#pragma once

#include "PictureRow.h"

#include <vector>

namespace rkw::imagepack
{
// Reads manifest text: one picture per line, "path kind frames WxH [key=value ...]",
// '#' starts a comment, values with blanks are written in double quotes. A
// background lists its widgets as outline=x,y,w,h and its bound controls as
// control="x,y,w,h,<parameter name>". A frame count that a file name states
// must be the row's, unless the row says frames=sheet: the panel that cuts
// the strip gives its count, whatever the name says.
class ManifestReader
{
public:
    // Appends the rows of text to out; returns the problems found (empty on success).
    static juce::StringArray parse (const juce::String& text, const juce::String& sourceName,
                                    std::vector<PictureRow>& out);

    static juce::StringArray knownKinds();
};
}
