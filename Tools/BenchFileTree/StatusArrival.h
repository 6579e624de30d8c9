#pragma once

#include <string>

// A status arriving at a running session, seen from its two threads: the
// "Session" thread that handles the message (its job queue is probed by a
// job posted every half millisecond, as the pause and ping timers post
// theirs), and the message thread that runs the SOURCE tab's refresh every
// 250 ms (the tree view and the storage total) under a 5 ms timer whose late
// calls show its stalls. Each figure comes beside its floor, measured in the
// same run: the probe's wait on an idle session thread while the same
// status is parsed and merged on another thread, and the timer's lateness
// with no refresh and no status.
class StatusArrival
{
public:
    struct Figures
    {
        double sessionGapMs = 0.0, sessionFloorMs = 0.0;
        double messageStallMs = 0.0, messageIdleMs = 0.0, messageFloorMs = 0.0;
    };

    // The store holds firstXml; then each of the statuses alternates with
    // it, repetitions times. The worst of each figure.
    static Figures measure (const std::string& firstXml, const std::string& secondXml, int repetitions);
};
