#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace rkw
{
// What the views need of a whole file tree, kept up to date change by
// change so that nobody walks the tree to learn it: the bytes of its files
// (the "size" of every "file" node) and how many entries below a top-level
// folder named "Bounces", there or in its folders, are "bouncing".
//
// Whoever changes the counted tree reports each change: a child added or
// removed after the fact (the tree's listener), and a property before it
// changes, since only then is the old value still there. A node's "size",
// "state" and "name" are the properties that count.
class TreeTotals
{
public:
    struct Sums
    {
        juce::int64 bytes = 0;
        int bouncing = 0;
        bool operator== (const Sums& other) const { return bytes == other.bytes && bouncing == other.bouncing; }
        Sums& operator+= (const Sums& other)
        {
            bytes += other.bytes;
            bouncing += other.bouncing;
            return *this;
        }
        Sums& operator-= (const Sums& other)
        {
            bytes -= other.bytes;
            bouncing -= other.bouncing;
            return *this;
        }
    };

    // The sums of root and everything below it, counted from scratch.
    static Sums count (const juce::ValueTree& root);

    const Sums& get() const { return sums; }
    void clear() { sums = {}; }
    // For a tree that is counted elsewhere (count) before it becomes the counted one.
    void assign (const Sums& counted) { sums = counted; }

    // child, with everything below it, was added to or removed from parent.
    void childAdded (const juce::ValueTree& parent, const juce::ValueTree& child);
    void childRemoved (const juce::ValueTree& parent, const juce::ValueTree& child);
    // node's property is about to become value (null: be removed).
    void propertyChanging (const juce::ValueTree& node, const juce::Identifier& property, const juce::var* value);

private:
    // The sums of node and everything below it; bounces tells whether node
    // lies below a top-level "Bounces" folder, top whether it is top-level.
    static Sums countBelow (const juce::ValueTree& node, bool bounces, bool top);
    static bool childrenInBounces (const juce::ValueTree& parent);
    static bool isTopLevel (const juce::ValueTree& node);

    Sums sums;
};
}
