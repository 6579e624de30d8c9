#pragma once

namespace rkw::bench
{
// How long the message thread is held while a host's thread deletes a
// processor: with an editor once open, the message thread is the host's GUI
// thread, and every millisecond it is held the host's window stands still.
// Measured beside the whole deletion's time on the host's thread, which is
// what holding the message thread for all of it would cost; once with an
// idle processor and once with a web request in flight that its server never
// answers.
class TeardownParking
{
public:
    static void run (int repetitions);
};
}
