#pragma once

#include <juce_core/juce_core.h>

namespace rkw
{
// Replaces a file's content all at once: the bytes go to a new temporary file
// in the target's folder, are synced to disk, and the temporary file is then
// renamed over the target. A crash or a failed write at any point leaves the
// previous content whole; a failure removes the temporary file.
class AtomicFileWriter
{
public:
    // Returns true on success; otherwise false with a readable reason.
    static bool write (const juce::File& target, const void* data, size_t size, juce::String& error);
    static bool write (const juce::File& target, const juce::String& text, juce::String& error);

    // The prefix of every temporary file made for target, e.g. ".user.xml.tmp-".
    static juce::String temporaryPrefix (const juce::File& target);
};
}
