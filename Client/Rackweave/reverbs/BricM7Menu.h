#pragma once

#include "BricM7TimeScales.h"

#include <optional>
#include <string>
#include <vector>

namespace rkw
{
// The BRIC_M7 panel's pop-up menus described as data, so that the panel only
// turns the description into a juce::PopupMenu and the result handler can be
// fed ids directly. Item ids come from one counter that starts at 1 and runs
// on across the submenus; 0 means nothing was chosen.

struct BricM7MenuItem
{
    int id;
    std::string text;
};

struct BricM7Submenu
{
    std::string title;
    std::vector<BricM7MenuItem> items;
};

using BricM7Menu = std::vector<BricM7Submenu>;

// One submenu per bank, titled with its stored text, one item per program;
// the program with index k has the id k + 1.
BricM7Menu bricM7ProgramMenu();
// One submenu per segment, titled with its label, one item per value with its
// text from 'valueTexts' (the panel's own list for that scale); step s has
// the id s + 1.
BricM7Menu bricM7ScaleMenu (BricM7Scale scale, const std::vector<std::string>& valueTexts);

// A chosen id turned back into what it stands for: ids 1 to count give
// id - 1; 0 (dismissed) and every other id give nothing.
std::optional<int> bricM7ProgramIndexForMenuId (int id);
std::optional<int> bricM7StepForMenuId (int id, std::size_t stepCount);
constexpr int bricM7MenuIdFor (int programIndexOrStep) { return programIndexOrStep + 1; }
} // namespace rkw
