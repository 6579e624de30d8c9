/*
 * Copies a tree depth first with a stack of its own in place of recursion, so that step can stop
 * between nodes and resume where it left off.
 */
#include "TreeCopy.h"

namespace rkw
{
TreeCopy::TreeCopy (const juce::ValueTree& source)
{
    if (! source.isValid())
        return;
    copy = juce::ValueTree (source.getType());
    stack.push_back ({ source, copy, 0 });
}

bool TreeCopy::step (double budgetMs)
{
    const auto until = juce::Time::getMillisecondCounterHiRes() + budgetMs;
    for (int units = 1; ! stack.empty(); ++units)
    {
        auto& top = stack.back();
        // next is 0 only on a frame's first pass, so properties are copied once; a childless node
        // is popped in that same pass.
        if (top.next == 0)
            top.to.copyPropertiesFrom (top.from, nullptr);
        if (top.next >= top.from.getNumChildren())
            stack.pop_back();
        else
        {
            const auto child = top.from.getChild (top.next++);
            juce::ValueTree to (child.getType());
            top.to.appendChild (to, nullptr);
            stack.push_back ({ child, to, 0 });   // top is not used after this
        }
        // The clock is read every few nodes: a node is short.
        if ((units & 63) == 0 && juce::Time::getMillisecondCounterHiRes() >= until)
            return stack.empty();
    }
    return true;
}
}
