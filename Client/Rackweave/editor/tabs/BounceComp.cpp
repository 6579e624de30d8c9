/*
 * Keeps a reference to the session; a refresh changes nothing on screen.
 */
#include "BounceComp.h"

BounceComp::BounceComp (rkw::Session& s) : session (s)
{
}

void BounceComp::update()
{
    juce::ignoreUnused (session);
}
