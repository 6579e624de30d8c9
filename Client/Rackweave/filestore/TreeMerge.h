#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace rkw
{
// Makes a live tree hold exactly what a received one holds, changing only
// what differs, in steps of bounded length: children are matched by their
// "name" through an index per level, and the work can stop after any child
// and go on later, so that whoever holds the live tree's lock can let others
// in between steps. The received tree belongs to the merge alone (no other
// thread sees it), so a large subtree new to the live tree is copied between
// steps, outside the lock, and only appended inside it.
class TreeMerge
{
public:
    TreeMerge (juce::ValueTree local, juce::ValueTree remote);

    // Works until finished or budgetMs have passed; true once finished.
    // Call with the live tree's lock held.
    bool step (double budgetMs);
    // A large new subtree waits for copyPending (without the lock).
    bool hasCopyPending() const { return copySource.isValid() && ! copied.isValid(); }
    void copyPending();

    // The whole merge in one go.
    static void mergeAll (juce::ValueTree local, const juce::ValueTree& remote);

    // New subtrees of more nodes than this are copied outside the lock.
    static constexpr int inlineCopyNodes = 256;

private:
    struct NameHash
    {
        size_t operator() (const juce::String& s) const noexcept { return (size_t) s.hash(); }
    };

    struct Level
    {
        juce::ValueTree local, remote;
        int phase = 0;
        int pos = 0;
        // The first live child of each name: every received child of that
        // name merges into it; a second live child of the name stays as it
        // is while the received tree has the name.
        std::unordered_map<juce::String, juce::ValueTree, NameHash> localByName;
        std::unordered_set<juce::String, NameHash> remoteNames;
    };

    // One unit of work on the top level; false when it must wait for a copy.
    bool work (Level& level);
    void pushLevel (juce::ValueTree local, juce::ValueTree remote);

    std::vector<std::unique_ptr<Level>> stack;
    juce::ValueTree copySource, copied;
    bool copyOutside = true;
};
}
