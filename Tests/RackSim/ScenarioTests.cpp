#include "Scenario.h"

#include <gtest/gtest.h>

namespace rkw::sim
{
namespace
{
TEST (Scenario, DefaultFileOffersTheThreeSimulatedUnitsAndAChain)
{
    const auto s = Scenario::fromFile (Scenario::defaultPath());
    EXPECT_EQ (s.serverName, "Rackweave Simulator");
    EXPECT_TRUE (s.granted);
    ASSERT_EQ (s.units.size(), 3u);
    EXPECT_EQ (s.units[0].sim, SimUnit::Kind::gain);
    EXPECT_EQ (s.units[1].sim, SimUnit::Kind::saturator);
    EXPECT_EQ (s.units[2].sim, SimUnit::Kind::passThrough);
    EXPECT_EQ (s.units[1].status.state, 4) << "RESERVED by name";
    ASSERT_EQ (s.units[1].status.reservations.size(), 1u);
    EXPECT_EQ (s.units[1].status.reservations[0].reservationId, 501);
    ASSERT_EQ (s.chains.size(), 1u);
    EXPECT_EQ (s.chains[0].rows.size(), 2u);
    EXPECT_FALSE (s.immediatePacing);
}

TEST (Scenario, ReadsEveryKindOfValue)
{
    const auto s = Scenario::fromJson (R"({
        "server_name": "Quillmoor",
        "connection": { "granted": false, "info": "banned" },
        "credits": 12.5, "credit_rate": 3,
        "units": [ { "equip_id": 7, "model": "X", "sim": "gain", "sim_control": 2,
                     "status": { "state": 9, "usage": "USED_BY_ME", "time_bank": 500000 } } ],
        "audio": { "pacing": "immediate", "processing_delay_ms": 12 },
        "network": { "delay_ms": 30, "jitter_ms": 5 },
        "faults": [ { "action": "close", "after_frames": 4 }, { "action": "splash_screen", "text": "hi", "reset": true } ]
    })");
    EXPECT_EQ (s.serverName, "Quillmoor");
    EXPECT_FALSE (s.granted);
    EXPECT_EQ (s.refusal, "banned");
    EXPECT_EQ (s.credits, 12.5f);
    EXPECT_EQ (s.units[0].simControl, 2);
    EXPECT_EQ (s.units[0].status.state, 9) << "numbers outside the enumeration are kept";
    EXPECT_EQ (s.units[0].status.usage, 2);
    EXPECT_TRUE (s.immediatePacing);
    EXPECT_EQ (s.processingDelayMs, 12.0);
    EXPECT_EQ (s.networkDelayMs, 30.0);
    ASSERT_EQ (s.faults.size(), 2u);
    EXPECT_EQ (s.faults[0].action, SimFault::Action::close);
    EXPECT_EQ (s.faults[0].afterFrames, 4);
    EXPECT_TRUE (s.faults[1].reset);
}

TEST (Scenario, ErrorsNameThePlaceAndTheReason)
{
    struct Case
    {
        const char* json;
        const char* expected;
    };
    const Case cases[] = {
        { R"({ "server_name": )", "line" },
        { R"({ "unts": [] })", "unknown key \"unts\"" },
        { R"({ "units": [ { "equip_id": 1, "status": { "state": "AVAILABEL" } } ] })", "unknown value \"AVAILABEL\"" },
        { R"({ "units": [ { "equip_id": 1, "sim": "reverb" } ] })", "unknown unit kind" },
        { R"({ "units": [ { "equip_id": 1 }, { "equip_id": 1 } ] })", "used twice" },
        { R"({ "units": [ { "equip_id": 200 } ] })", "200" },
        { R"({ "units": [ { "model": "X" } ] })", "needs an equip_id" },
        { R"({ "units": [ { "equip_id": "one" } ] })", "cannot read \"one\"" },
        { R"({ "audio": { "pacing": "fast" } })", "expected \"realtime\" or \"immediate\"" },
        { R"({ "timers": { "tick_ms": 0 } })", "above 0" },
        { R"({ "faults": [ { "action": "explode" } ] })", "unknown fault \"explode\"" },
    };
    for (const auto& c : cases)
    {
        try
        {
            Scenario::fromJson (c.json, "case.json");
            ADD_FAILURE() << "accepted: " << c.json;
        }
        catch (const std::runtime_error& e)
        {
            const std::string what = e.what();
            EXPECT_NE (what.find ("case.json"), std::string::npos) << what;
            EXPECT_NE (what.find (c.expected), std::string::npos) << what;
        }
    }
    EXPECT_THROW (Scenario::fromFile ("/nonexistent/scenario.json"), std::runtime_error);
}
}
}
