#pragma once

#include <string>

namespace rkw::test
{
// What a test saw that only a stalled machine does, so that a failure which
// follows from it runs again instead of failing the suite.
//
// A stream on loopback returns its first audio within a few milliseconds.
// When the returned stream starts later than the session's local lead covers
// (the whole process or the simulator stalled for hundreds of milliseconds
// under load), the session plays silence and repays it by dropping as many
// returned samples, which keeps the lag exact and the output silent until
// it re-centres the buffers, seconds later: longer than most test runs. Such
// a run says nothing about the code under test. A test
// program whose failed tests all noted such a stall runs them once more, at
// most twice (RKW_STALL_ATTEMPTS=1: never), and says why, also in the file
// RKW_STALL_RERUN_LOG names, one line a test, so that a run that passed
// still tells which tests needed another attempt. Any other failure stands.
class MachineStall
{
public:
    static void note (const std::string& what);
    // What was noted since the current test began (empty: nothing).
    static std::string notedInCurrentTest();

    // Called first in main, before anything changes the environment: keeps
    // the arguments and the data-folder variables for a rerun.
    static void watch (int argc, char** argv);
    // Called last in main, once the data folders are gone, with the run's
    // status: runs the failed tests again when each of them noted a stall,
    // else returns the status.
    static int finish (int status);
};
}
