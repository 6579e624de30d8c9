#pragma once

namespace rkw::bench
{
// Time to save and to restore the whole plug-in state (every parameter set
// away from its default), as a host does on every project save and load,
// beside the framework's bare save and restore of the same tree in the
// same run.
class StateTimings
{
public:
    static void run (int repetitions);
};
}
