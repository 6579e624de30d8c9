#include "TreeMerge.h"

#include <limits>

namespace rkw
{
namespace
{
const juce::Identifier nameId ("name");

juce::String nameOf (const juce::ValueTree& node)
{
    return node.getProperty (nameId).toString();
}

// Counts the nodes of tree, stopping once more than limit.
int countUpTo (const juce::ValueTree& tree, int limit)
{
    int n = 1;
    for (int i = 0; i < tree.getNumChildren() && n <= limit; ++i)
        n += countUpTo (tree.getChild (i), limit - n);
    return n;
}
}

TreeMerge::TreeMerge (juce::ValueTree local, juce::ValueTree remote)
{
    pushLevel (std::move (local), std::move (remote));
}

void TreeMerge::pushLevel (juce::ValueTree local, juce::ValueTree remote)
{
    auto level = std::make_unique<Level>();
    level->local = std::move (local);
    level->remote = std::move (remote);
    stack.push_back (std::move (level));
}

void TreeMerge::mergeAll (juce::ValueTree local, const juce::ValueTree& remote)
{
    TreeMerge merge (std::move (local), remote);
    merge.copyOutside = false;
    merge.step (std::numeric_limits<double>::infinity());
}

void TreeMerge::copyPending()
{
    if (hasCopyPending())
        copied = copySource.createCopy();
}

bool TreeMerge::step (double budgetMs)
{
    const auto until = juce::Time::getMillisecondCounterHiRes() + budgetMs;
    int units = 0;
    while (! stack.empty())
    {
        if (! work (*stack.back()))
            return false;
        // The clock is read every few units: a unit is short.
        if ((++units & 31) == 0 && juce::Time::getMillisecondCounterHiRes() >= until)
            return stack.empty();
    }
    return true;
}

bool TreeMerge::work (Level& level)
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
                    local.setProperty (name, value, nullptr);
            }
            for (int i = local.getNumProperties(); --i >= 0;)
            {
                const auto name = local.getPropertyName (i);
                if (! remote.hasProperty (name))
                    local.removeProperty (name, nullptr);
            }
            level.phase = 1;
            level.pos = 0;
            return true;
        }
        case 1:
            // The index of the live children; the first of a name wins.
            if (level.pos < local.getNumChildren())
            {
                auto child = local.getChild (level.pos++);
                level.localByName.emplace (nameOf (child), child);
                return true;
            }
            level.phase = 2;
            level.pos = 0;
            return true;
        case 2:
            if (level.pos < remote.getNumChildren())
            {
                level.remoteNames.insert (nameOf (remote.getChild (level.pos++)));
                return true;
            }
            level.phase = 3;
            level.pos = local.getNumChildren() - 1;
            return true;
        case 3:
            // Live children the received tree lacks go, from the end.
            if (level.pos >= 0)
            {
                if (level.pos < local.getNumChildren()
                    && level.remoteNames.count (nameOf (local.getChild (level.pos))) == 0)
                    local.removeChild (level.pos, nullptr);
                --level.pos;
                return true;
            }
            level.phase = 4;
            level.pos = 0;
            return true;
        case 4:
        {
            if (level.pos >= remote.getNumChildren())
            {
                stack.pop_back();
                return true;
            }
            const auto theirs = remote.getChild (level.pos);
            const auto found = level.localByName.find (nameOf (theirs));
            if (found != level.localByName.end())
            {
                auto ours = found->second;
                ++level.pos;
                pushLevel (ours, theirs);   // level is not used after this
                return true;
            }
            // An appended child is the first of its name from now on.
            if (copied.isValid() && copySource == theirs)
            {
                local.appendChild (copied, nullptr);
                level.localByName.emplace (nameOf (theirs), copied);
                copied = {};
                copySource = {};
                ++level.pos;
                return true;
            }
            if (copyOutside && countUpTo (theirs, inlineCopyNodes) > inlineCopyNodes)
            {
                copySource = theirs;
                return false;
            }
            auto copy = theirs.createCopy();
            local.appendChild (copy, nullptr);
            level.localByName.emplace (nameOf (theirs), copy);
            ++level.pos;
            return true;
        }
        default:
            stack.pop_back();
            return true;
    }
}
}
