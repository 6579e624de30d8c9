#pragma once

#include <juce_core/juce_core.h>

// What a rename typed into the bounce list sends: the typed name trimmed,
// with the old name's extension kept when the new one lacks it.
class BounceRename
{
public:
    // Empty when nothing is to be sent: a blank or unchanged name, or one
    // that is not a single path element (a "/" would make it several).
    static juce::String nameToSend (const juce::String& oldName, const juce::String& typed);
};
