/*
 * Numbers menu items with one running id and turns a chosen id back into a zero-based index.
 * Building and lookup must keep the same offset of one, or a choice would select its neighbour.
 */
#include "BricM7Menu.h"

#include "BricM7ProgramNames.h"

namespace rkw
{
BricM7Menu bricM7ProgramMenu()
{
    BricM7Menu menu;
    int id = 1;
    // Stops at the shorter of the two tables, so neither is read past its end.
    for (std::size_t b = 0; b < bricM7Banks.size() && b < bricM7ProgramNames.size(); ++b)
    {
        BricM7Submenu submenu { bricM7Banks[b], {} };
        for (const auto& name : bricM7ProgramNames[b])
            submenu.items.push_back ({ id++, name });
        menu.push_back (std::move (submenu));
    }
    return menu;
}

BricM7Menu bricM7ScaleMenu (BricM7Scale scale, const std::vector<std::string>& valueTexts)
{
    const auto& labels = bricM7ScaleSegmentLabels (scale);
    const auto sizes = bricM7ScaleSegmentSizes (scale);

    BricM7Menu menu;
    int id = 1;
    for (std::size_t k = 0; k < labels.size(); ++k)
    {
        BricM7Submenu submenu { labels[k], {} };
        // The id is not reset between segments: with sizes 3 and 2, the second holds ids 4 and 5,
        // for steps 3 and 4.
        for (std::size_t i = 0; i < sizes[k]; ++i, ++id)
        {
            // Ids and texts come from the same walk; a short text list only
            // leaves the missing items blank.
            const auto step = static_cast<std::size_t> (id - 1);
            submenu.items.push_back ({ id, step < valueTexts.size() ? valueTexts[step] : std::string() });
        }
        menu.push_back (std::move (submenu));
    }
    return menu;
}

std::optional<int> bricM7ProgramIndexForMenuId (int id)
{
    if (id >= 1 && id <= bricM7ProgramCount())
        return id - 1;
    return std::nullopt;
}

std::optional<int> bricM7StepForMenuId (int id, std::size_t stepCount)
{
    // Ids below 1 are refused before the cast to unsigned; with 37 steps, id 37 gives 36 and 38
    // gives nothing.
    if (id >= 1 && static_cast<std::size_t> (id) <= stepCount)
        return id - 1;
    return std::nullopt;
}
} // namespace rkw
