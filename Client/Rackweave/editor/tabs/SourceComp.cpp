#include "SourceComp.h"

SourceComp::SourceComp (rkw::Session& s) : session (s)
{
}

void SourceComp::update (int)
{
    // No file source yet: the play head stays at the start.
    juce::ignoreUnused (session);
}
