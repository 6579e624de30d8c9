/*
 * Registers with the broadcaster for the object's whole life, so the broadcaster must outlive it;
 * count scans the stored messages for exact, case-sensitive matches, repeats included.
 */
#include "BroadcastCounter.h"

namespace rkw::test
{
BroadcastCounter::BroadcastCounter (juce::ActionBroadcaster& b) : broadcaster (b)
{
    broadcaster.addActionListener (this);
}

BroadcastCounter::~BroadcastCounter()
{
    broadcaster.removeActionListener (this);
}

void BroadcastCounter::actionListenerCallback (const juce::String& message)
{
    heard.add (message);
}

int BroadcastCounter::count (const juce::String& message) const
{
    int n = 0;
    for (const auto& m : heard)
        n += m == message ? 1 : 0;
    return n;
}
}
