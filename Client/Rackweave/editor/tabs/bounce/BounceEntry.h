#pragma once

#include <juce_data_structures/juce_data_structures.h>

// One row of the bounce result list: a file or a sub-folder below "Bounces".
// The node is the file tree's own (shared), so property changes show at the
// next paint without a rebuild.
struct BounceEntry
{
    juce::ValueTree node;
    juce::String path;   // "Bounces/<name>" or "Bounces/<folder>/<name>"
    bool isFolder = false;
    // A file inside a sub-folder, drawn indented; known from where the row
    // was found, since a name may itself hold a "/".
    bool inSubFolder = false;
};
