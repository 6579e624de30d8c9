#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace rkw
{
class TreeTotals;

// The changes a merge made to one tree, kept so that they can be made again,
// in the same order, to a twin of that tree: each names its node by the
// child positions from the root. The merge itself runs on a private twin,
// outside any lock; only these changes, which are what differs, are then
// made to the shared tree under its lock, in steps of bounded length.
class TreeEdits
{
public:
    enum class Progress
    {
        finished,
        more,
        // A node named by a change is missing: the tree was no twin.
        mismatch
    };

    void setProperty (const std::vector<int>& path, const juce::Identifier& name, const juce::var& value);
    void removeProperty (const std::vector<int>& path, const juce::Identifier& name);
    void removeChild (const std::vector<int>& path, int index);
    // child must be no other tree's: it is appended as it is.
    void appendChild (const std::vector<int>& path, const juce::ValueTree& child);

    size_t size() const { return edits.size(); }
    bool empty() const { return edits.empty(); }

    // Makes the next changes to root until all are made or budgetMs have
    // passed; with totals, each property change is reported to them before
    // it is made. Call with root's lock held.
    Progress apply (juce::ValueTree root, double budgetMs, TreeTotals* totals = nullptr);

private:
    enum class Kind
    {
        setProperty,
        removeProperty,
        removeChild,
        appendChild
    };

    struct Edit
    {
        Kind kind;
        // The node's path: paths[pathAt .. pathAt + pathLength).
        int pathAt = 0, pathLength = 0;
        juce::Identifier name;
        juce::var value;
        int index = 0;
        juce::ValueTree child;
    };

    Edit& add (Kind kind, const std::vector<int>& path);
    juce::ValueTree nodeFor (const Edit& edit, const juce::ValueTree& root);

    std::vector<Edit> edits;
    std::vector<int> paths;
    size_t next = 0;
    // The node of the last change made, found again only for another path.
    int cachedPathAt = -1, cachedPathLength = -1;
    juce::ValueTree cachedNode;
};
}
