/*
 * Records changes as a flat list and replays them on another tree. Node paths lie end to end in
 * one shared vector, and an edit refers to its stretch by start and length. Positions hold only
 * for the tree as it was when the edit was recorded, so edits are applied strictly in order, and
 * next marks the first one not yet made from call to call.
 */
#include "TreeEdits.h"

#include "TreeTotals.h"

#include <algorithm>

namespace rkw
{
// Two property changes at path {2, 0} in a fresh list both get pathAt 0 and pathLength 2, and
// paths holds two numbers, not four. The returned reference is good only until the next add, which
// may move the edits.
TreeEdits::Edit& TreeEdits::add (Kind kind, const std::vector<int>& path)
{
    Edit edit;
    edit.kind = kind;
    // Consecutive changes to one node share its path.
    const bool samePath = ! edits.empty() && (size_t) edits.back().pathLength == path.size()
                       && std::equal (path.begin(), path.end(), paths.begin() + edits.back().pathAt);
    if (samePath)
        edit.pathAt = edits.back().pathAt;
    else
    {
        edit.pathAt = (int) paths.size();
        paths.insert (paths.end(), path.begin(), path.end());
    }
    edit.pathLength = (int) path.size();
    edits.push_back (std::move (edit));
    return edits.back();
}

void TreeEdits::setProperty (const std::vector<int>& path, const juce::Identifier& name, const juce::var& value)
{
    auto& edit = add (Kind::setProperty, path);
    edit.name = name;
    edit.value = value;
}

void TreeEdits::removeProperty (const std::vector<int>& path, const juce::Identifier& name)
{
    add (Kind::removeProperty, path).name = name;
}

void TreeEdits::removeChild (const std::vector<int>& path, int index)
{
    add (Kind::removeChild, path).index = index;
}

void TreeEdits::appendChild (const std::vector<int>& path, const juce::ValueTree& child)
{
    add (Kind::appendChild, path).child = child;
}

juce::ValueTree TreeEdits::nodeFor (const Edit& edit, const juce::ValueTree& root)
{
    // An empty path may start where the next one does: both mark the path.
    if (edit.pathAt == cachedPathAt && edit.pathLength == cachedPathLength && cachedNode.isValid())
        return cachedNode;
    // A position past the last child gives an invalid node, which ends the walk and makes apply
    // report a mismatch.
    auto node = root;
    for (int i = 0; i < edit.pathLength && node.isValid(); ++i)
        node = node.getChild (paths[(size_t) (edit.pathAt + i)]);
    cachedPathAt = edit.pathAt;
    cachedPathLength = edit.pathLength;
    cachedNode = node;
    return node;
}

TreeEdits::Progress TreeEdits::apply (juce::ValueTree root, double budgetMs, TreeTotals* totals)
{
    const auto until = juce::Time::getMillisecondCounterHiRes() + budgetMs;
    // A cached node may have gone between two calls.
    cachedNode = {};
    for (int units = 1; next < edits.size(); ++units)
    {
        auto& edit = edits[next];
        auto node = nodeFor (edit, root);
        if (! node.isValid())
            return Progress::mismatch;
        switch (edit.kind)
        {
            case Kind::setProperty:
                if (totals != nullptr)
                    totals->propertyChanging (node, edit.name, &edit.value);
                node.setProperty (edit.name, edit.value, nullptr);
                break;
            case Kind::removeProperty:
                if (totals != nullptr)
                    totals->propertyChanging (node, edit.name, nullptr);
                node.removeProperty (edit.name, nullptr);
                break;
            case Kind::removeChild:
                // Checked here because removeChild ignores an index out of range, which would hide
                // that the trees differ.
                if (edit.index >= node.getNumChildren())
                    return Progress::mismatch;
                node.removeChild (edit.index, nullptr);
                break;
            case Kind::appendChild:
                node.appendChild (edit.child, nullptr);
                edit.child = {};
                break;
        }
        // Reached only once the change is made: on a mismatch next stays at the edit that failed,
        // and the changes before it remain in the tree.
        ++next;
        // The clock is read every few changes: a change is short.
        if ((units & 63) == 0 && next < edits.size() && juce::Time::getMillisecondCounterHiRes() >= until)
            return Progress::more;
    }
    cachedNode = {};
    return Progress::finished;
}
}
