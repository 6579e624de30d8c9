#pragma once

#include "MessagePump.h"
#include "RackSimulator.h"
#include "Scenario.h"
#include "ScriptedClient.h"
#include "SimFault.h"

#include <gtest/gtest.h>

#include <chrono>

namespace rkw::sim::test
{
// The names every simulator test reaches for.
using ClientAudio::msg_audio_cmd;
using ClientAudio::msg_base;
using Clock = std::chrono::steady_clock;
using rkw::test::failAfterMs;

// The scenario the simulator ships with.
inline Scenario defaultScenario()
{
    return Scenario::fromFile (Scenario::defaultPath());
}

// A fault of the given action with every other field at its default.
inline SimFault faultOf (SimFault::Action action)
{
    SimFault f;
    f.action = action;
    return f;
}

// Starts the simulator on a free port, connects the client and asks for a
// connection of the given channels; fails unless the socket opened and a
// CONN_RSP came.
inline ::testing::AssertionResult connectAndRequest (RackSimulator& sim, ScriptedClient& client, int inputs = 2,
                                                     int outputs = 2)
{
    if (! client.connect (sim.start (0)))
        return ::testing::AssertionFailure() << "no connection to the simulator";
    if (! client.requestConnection (inputs, outputs))
        return ::testing::AssertionFailure() << "no CONN_RSP to the request";
    return ::testing::AssertionSuccess();
}
}
