#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// What a right-click on a row of the bounce result list offers: nothing, the
// menu of one file or folder, or the menu of several selected files.
struct BounceRowMenu
{
    enum class Kind
    {
        none,
        file,
        folder,
        several
    };

    Kind kind = Kind::none;
    int row = -1;                // the clicked row
    juce::StringArray paths;     // its path, or those of the selected rows in row order
    std::vector<std::pair<int, juce::String>> items;   // result id and text
};
