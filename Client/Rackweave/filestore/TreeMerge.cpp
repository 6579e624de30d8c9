/*
 * Brings one tree in line with another in small units of work, matching children by name. A stack
 * of levels replaces recursion: step works on the top level, which pushes a new one for a child
 * that is matched or has children to copy. A matched level compares properties, gathers the
 * received names, drops local children without a match, indexes the rest, then matches or appends;
 * a copied one starts at that last phase. path grows and shrinks with the stack and names the node
 * for the recorded edits.
 */
#include "TreeMerge.h"

#include "TreeEdits.h"
#include "TreeTotals.h"

#include <limits>

namespace rkw
{
namespace
{
const juce::Identifier nameId ("name");

// A node without a name gives an empty string, so nameless children match each other.
juce::String nameOf (const juce::ValueTree& node)
{
    return node.getProperty (nameId).toString();
}
}

TreeMerge::TreeMerge (juce::ValueTree local, juce::ValueTree remote, TreeEdits* r, TreeTotals* t)
    : record (r), totals (t)
{
    // The root's index of -1 adds nothing to path, so its own changes are recorded with an empty
    // path.
    pushLevel (std::move (local), std::move (remote), -1);
}

void TreeMerge::pushLevel (juce::ValueTree local, juce::ValueTree remote, int index)
{
    auto level = std::make_unique<Level>();
    level->local = std::move (local);
    level->remote = std::move (remote);
    level->index = index;
    if (index >= 0)
        path.push_back (index);
    stack.push_back (std::move (level));
}

void TreeMerge::popLevel()
{
    // The index is read before the level goes. path must shrink exactly when it grew, or later
    // edits would name the wrong node.
    if (stack.back()->index >= 0)
        path.pop_back();
    stack.pop_back();
}

juce::ValueTree TreeMerge::shallowCopy (const juce::ValueTree& node)
{
    juce::ValueTree copy (node.getType());
    copy.copyPropertiesFrom (node, nullptr);
    return copy;
}

void TreeMerge::mergeAll (juce::ValueTree local, const juce::ValueTree& remote, TreeEdits* record, TreeTotals* totals)
{
    TreeMerge merge (std::move (local), remote, record, totals);
    // An infinite budget means the deadline never comes, so one step runs to the end.
    merge.step (std::numeric_limits<double>::infinity());
}

// Child positions are kept between calls, so neither tree may gain, lose or reorder children from
// outside until this returns true.
bool TreeMerge::step (double budgetMs)
{
    const auto until = juce::Time::getMillisecondCounterHiRes() + budgetMs;
    int units = 0;
    while (! stack.empty())
    {
        work (*stack.back());
        // The clock is read every few units: a unit is short.
        if ((++units & 31) == 0 && juce::Time::getMillisecondCounterHiRes() >= until)
            return stack.empty();
    }
    return true;
}

void TreeMerge::work (Level& level)
{
    auto& local = level.local;
    const auto& remote = level.remote;
    switch (level.phase)
    {
        case 0:
        {
            // Properties: take the received values, drop what it lacks.
            for (int i = 0; i < remote.getNumProperties(); ++i)
            {
                const auto name = remote.getPropertyName (i);
                const auto& value = remote.getProperty (name);
                if (! local.hasProperty (name) || local.getProperty (name) != value)
                {
                    if (totals != nullptr)
                        totals->propertyChanging (local, name, &value);
                    local.setProperty (name, value, nullptr);
                    if (record != nullptr)
                        record->setProperty (path, name, value);
                }
            }
            // Backwards, since a removal shifts the properties after it down by one.
            for (int i = local.getNumProperties(); --i >= 0;)
            {
                const auto name = local.getPropertyName (i);
                if (! remote.hasProperty (name))
                {
                    if (totals != nullptr)
                        totals->propertyChanging (local, name, nullptr);
                    local.removeProperty (name, nullptr);
                    if (record != nullptr)
                        record->removeProperty (path, name);
                }
            }
            level.phase = 1;
            level.pos = 0;
            return;
        }
        case 1:
            if (level.pos < remote.getNumChildren())
            {
                level.remoteNames.insert (nameOf (remote.getChild (level.pos++)));
                return;
            }
            level.phase = 2;
            level.pos = local.getNumChildren() - 1;
            return;
        case 2:
            // Live children the received tree lacks go, from the end.
            if (level.pos >= 0)
            {
                // With local a, b, c, d and received a, c, position 3 goes first, then position 1.
                // Removing from the end leaves the positions still to visit unchanged, and a
                // replay in that order hits the same children.
                if (level.pos < local.getNumChildren()
                    && level.remoteNames.count (nameOf (local.getChild (level.pos))) == 0)
                {
                    local.removeChild (level.pos, nullptr);
                    if (record != nullptr)
                        record->removeChild (path, level.pos);
                }
                --level.pos;
                return;
            }
            level.phase = 3;
            level.pos = 0;
            return;
        case 3:
            // The index of the children left, by position; the first of a
            // name wins. (Only children whose names the received tree has
            // are left, so removing first changes no match.)
            if (level.pos < local.getNumChildren())
            {
                const auto at = level.pos++;
                auto child = local.getChild (at);
                // The position stays right while this level lasts, as phase 4 only adds children
                // at the end.
                level.localByName.emplace (nameOf (child), Indexed { child, at });
                return;
            }
            level.phase = 4;
            level.pos = 0;
            return;
        case 4:
        {
            if (level.pos >= remote.getNumChildren())
            {
                popLevel();
                return;
            }
            // Advanced before a push, so that this level goes on with the next child once it is on
            // top again.
            const auto theirs = remote.getChild (level.pos++);
            const auto name = nameOf (theirs);
            if (! level.copying)
            {
                const auto found = level.localByName.find (name);
                if (found != level.localByName.end())
                {
                    pushLevel (found->second.node, theirs, found->second.index);   // level is not used after this
                    return;
                }
            }
            // An appended child is the first of its name from now on. Its
            // own children follow as copies: nothing to drop, index or
            // match, and its properties are the received ones already.
            const auto at = local.getNumChildren();
            auto copy = shallowCopy (theirs);
            local.appendChild (copy, nullptr);
            // The record gets its own copy, since a node can have only one parent. Its children
            // are recorded as later appends: a new folder at position 4 of the root with one file
            // gives an append at path {} and then one at path {4}.
            if (record != nullptr)
                record->appendChild (path, shallowCopy (theirs));
            if (! level.copying)
                level.localByName.emplace (name, Indexed { copy, at });
            if (theirs.getNumChildren() > 0)
            {
                pushLevel (copy, theirs, at);   // level is not used after this
                stack.back()->phase = 4;
                stack.back()->copying = true;
            }
            return;
        }
        default:
            // Dropping the level keeps step from looping on it forever.
            popLevel();
            return;
    }
}
}
