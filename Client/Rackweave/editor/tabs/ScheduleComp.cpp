/*
 * Keeps a reference to the session and draws nothing itself.
 */
#include "ScheduleComp.h"

ScheduleComp::ScheduleComp (rkw::Session& s) : session (s)
{
    juce::ignoreUnused (session);
}
