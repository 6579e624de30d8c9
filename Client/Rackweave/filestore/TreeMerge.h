#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace rkw
{
class TreeEdits;
class TreeTotals;

// Makes a local tree hold exactly what a received one holds, changing only
// what differs: children are matched by their "name" through an index per
// level, and the work can stop after any child and go on later. A new
// entry arrives node by node (its properties, then each of its children),
// so that no unit of work, and no change, grows with the size of what is
// new. What it changes can be kept as TreeEdits, to be made again to a twin
// of the local tree.
class TreeMerge
{
public:
    // With record, every change is also kept there, with a copy of each
    // appended node made for the twin. With totals, each property change is
    // reported to them before it is made.
    TreeMerge (juce::ValueTree local, juce::ValueTree remote, TreeEdits* record = nullptr, TreeTotals* totals = nullptr);

    // Works until finished or budgetMs have passed; true once finished.
    bool step (double budgetMs);

    // The whole merge in one go.
    static void mergeAll (juce::ValueTree local, const juce::ValueTree& remote, TreeEdits* record = nullptr,
                          TreeTotals* totals = nullptr);

private:
    struct NameHash
    {
        size_t operator() (const juce::String& s) const noexcept { return (size_t) s.hash(); }
    };

    struct Indexed
    {
        juce::ValueTree node;
        int index;
    };

    struct Level
    {
        juce::ValueTree local, remote;
        // local's position in its parent (the root has none).
        int index = -1;
        int phase = 0;
        int pos = 0;
        // local is a new node that takes every received child as it comes,
        // a repeated name included, as a copy of the received node would.
        bool copying = false;
        // The first live child of each name: every received child of that
        // name merges into it; a second live child of the name stays as it
        // is while the received tree has the name.
        std::unordered_map<juce::String, Indexed, NameHash> localByName;
        std::unordered_set<juce::String, NameHash> remoteNames;
    };

    // One unit of work on the top level.
    void work (Level& level);
    void pushLevel (juce::ValueTree local, juce::ValueTree remote, int index);
    void popLevel();
    // A new node with the received one's type and properties, and no children.
    static juce::ValueTree shallowCopy (const juce::ValueTree& node);

    std::vector<std::unique_ptr<Level>> stack;
    // The child positions of the top level's local node from the root.
    std::vector<int> path;
    TreeEdits* record = nullptr;
    TreeTotals* totals = nullptr;
};
}
