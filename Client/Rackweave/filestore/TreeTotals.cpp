/*
 * Maintains two running sums for a tree, the bytes of its files and its bouncing entries, without
 * walking the whole tree on each change. One recursive walk, countBelow, measures a subtree: count
 * applies it to the root's children, while childAdded and childRemoved add or subtract its result
 * for one child. propertyChanging applies only the difference between old and new value. The
 * running sums match a fresh count only while both ways use the same rules for what counts.
 */
#include "TreeTotals.h"

namespace rkw
{
namespace
{
const juce::Identifier nameId ("name");
const juce::Identifier stateId ("state");
const juce::Identifier sizeId ("size");
const juce::Identifier fileType ("file");
const juce::Identifier dirType ("dir");

juce::int64 bytesOf (const juce::var& size)
{
    return (juce::int64) size;
}

int bouncingOf (const juce::var& state)
{
    return state.toString() == "bouncing" ? 1 : 0;
}

bool isBouncesFolderName (const juce::var& name)
{
    return name.toString() == "Bounces";
}
}

TreeTotals::Sums TreeTotals::count (const juce::ValueTree& root)
{
    Sums sums;
    if (! root.isValid())
        return sums;
    if (root.hasType (fileType))
        sums.bytes += bytesOf (root.getProperty (sizeId));
    for (const auto& child : root)
        sums += countBelow (child, false, true);
    return sums;
}

// A node's own state counts only if bounces is set, so the top-level "Bounces" folder is not
// counted itself, but a folder in it and that folder's entries are.
TreeTotals::Sums TreeTotals::countBelow (const juce::ValueTree& node, bool bounces, bool top)
{
    Sums sums;
    if (node.hasType (fileType))
        sums.bytes += bytesOf (node.getProperty (sizeId));
    if (bounces)
        sums.bouncing += bouncingOf (node.getProperty (stateId));
    // Below "Bounces" the search goes on only through folders.
    const bool childBounces = top ? isBouncesFolderName (node.getProperty (nameId)) : bounces && node.hasType (dirType);
    for (const auto& child : node)
        sums += countBelow (child, childBounces, false);
    return sums;
}

bool TreeTotals::isTopLevel (const juce::ValueTree& node)
{
    const auto parent = node.getParent();
    return parent.isValid() && ! parent.getParent().isValid();
}

bool TreeTotals::childrenInBounces (const juce::ValueTree& parent)
{
    // The root's children are the top level itself.
    if (! parent.getParent().isValid())
        return false;
    auto at = parent;
    // Mirrors countBelow from the bottom up: each node below the top level must be a folder, while
    // the top-level one is judged by name alone.
    for (; ! isTopLevel (at); at = at.getParent())
        if (! at.hasType (dirType))
            return false;
    return isBouncesFolderName (at.getProperty (nameId));
}

void TreeTotals::childAdded (const juce::ValueTree& parent, const juce::ValueTree& child)
{
    sums += countBelow (child, childrenInBounces (parent), ! parent.getParent().isValid());
}

// The child is already detached, so its former place is worked out from parent.
void TreeTotals::childRemoved (const juce::ValueTree& parent, const juce::ValueTree& child)
{
    sums -= countBelow (child, childrenInBounces (parent), ! parent.getParent().isValid());
}

void TreeTotals::propertyChanging (const juce::ValueTree& node, const juce::Identifier& property, const juce::var* value)
{
    static const juce::var none;
    const auto& next = value != nullptr ? *value : none;
    if (property == sizeId)
    {
        // From 100 to 250 this adds 150; a removed size reads as 0 and takes off 100.
        if (node.hasType (fileType))
            sums.bytes += bytesOf (next) - bytesOf (node.getProperty (sizeId));
    }
    else if (property == stateId)
    {
        if (node.getParent().isValid() && childrenInBounces (node.getParent()))
            sums.bouncing += bouncingOf (next) - bouncingOf (node.getProperty (stateId));
    }
    else if (property == nameId && isTopLevel (node))
    {
        // A top-level folder that becomes "Bounces", or stops being it,
        // brings or takes the bouncing entries below it.
        const bool was = isBouncesFolderName (node.getProperty (nameId)), will = isBouncesFolderName (next);
        if (was == will)
            return;
        int below = 0;
        for (const auto& child : node)
            below += countBelow (child, true, false).bouncing;
        sums.bouncing += will ? below : -below;
    }
}
}
