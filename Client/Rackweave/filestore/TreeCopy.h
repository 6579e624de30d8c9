#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace rkw
{
// An exact copy of a tree (types, properties, every child in its order),
// made in steps of bounded length, so that whoever holds the tree's lock can
// let others in between steps. The copy shares nothing that can change with
// the source.
class TreeCopy
{
public:
    explicit TreeCopy (const juce::ValueTree& source);

    // Copies until finished or budgetMs have passed; true once finished.
    // Call with the source's lock held.
    bool step (double budgetMs);
    juce::ValueTree result() const { return copy; }

private:
    struct Frame
    {
        juce::ValueTree from, to;
        int next = 0;
    };

    std::vector<Frame> stack;
    juce::ValueTree copy;
};
}
