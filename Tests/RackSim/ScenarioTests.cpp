/*
 * Loads scenario descriptions from shipped files and from JSON written in the tests, and checks
 * the settings or the error that results. Good input becomes a Scenario whose fields are read
 * directly; the demo one is also handed to a RackSimulator to prove that its stored files turn
 * into audio. Bad input has to end in a std::runtime_error, and one table of cases also checks
 * that the message names the source and the cause.
 */
#include "RackSimulator.h"
#include "Scenario.h"

#include <algorithm>
#include <set>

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
    // The size checks that guard an index are ASSERTs: they leave the test before a missing
    // element could be read.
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

// The demo's rack: units in every insert-menu category it shows, free,
// reserved and out-of-repair ones, two chains, and a file store that the
// simulator fills with listenable audio.
TEST (Scenario, TheDemoRackShowsTheProduct)
{
    const auto path = Scenario::defaultPath();
    // The demo file lies beside the default one, so the text up to and including the last slash is
    // kept. Without a slash, rfind gives npos, npos + 1 wraps to 0 and the name is used as it is.
    const auto demo = path.substr (0, path.rfind ('/') + 1) + "demo.json";
    const auto s = Scenario::fromFile (demo);
    EXPECT_EQ (s.units.size(), 10u);
    std::set<std::string> tokens, states;
    int free = 0, reserved = 0, repair = 0;
    for (const auto& u : s.units)
    {
        // Splits the category at its slashes. For "a/b" the first pass takes "a" and moves to 2,
        // the second finds no slash, is capped at the length 3 and takes "b", and 4 ends the loop.
        // An empty category adds one empty token.
        for (std::size_t at = 0, next; at <= u.category.size(); at = next + 1)
        {
            next = std::min (u.category.find ('/', at), u.category.size());
            tokens.insert (u.category.substr (at, next - at));
        }
        // The states are counted by number: 5 is free, 4 reserved and 7 out of repair.
        free += u.status.state == 5 ? 1 : 0;
        reserved += u.status.state == 4 ? 1 : 0;
        repair += u.status.state == 7 ? 1 : 0;
        EXPECT_EQ (u.shortName, u.model + "_1");
    }
    for (const char* t : { "compressor", "limiter", "equalizer", "saturation", "reverb", "utility" })
        EXPECT_EQ (tokens.count (t), 1u) << t;
    EXPECT_GE (free, 1);
    EXPECT_EQ (reserved, 1);
    EXPECT_EQ (repair, 1);
    EXPECT_EQ (s.chains.size(), 2u);
    EXPECT_GE (s.storedFiles.size(), 5u);
    EXPECT_GT (s.bounceSeconds, 0.0);

    // The simulator is not started here; its file store can be read as soon as the object exists.
    RackSimulator sim (s);
    for (const char* p : { "Sessions/Demo Session/Take 1 - Drums.wav", "Songs/Demo Song Mix.wav", "Bounces/Earlier Bounce.wav" })
    {
        const auto audio = sim.fileStore().fileAudio (p);
        EXPECT_GT (audio.frames(), 48000) << p;
    }
}

TEST (Scenario, AFileStoreEntryMustBeComplete)
{
    // These four check the exception type alone. The wording of messages is covered by
    // ErrorsNameThePlaceAndTheReason.
    EXPECT_THROW (Scenario::fromJson (R"({ "file_store": { "files": [ { "channels": 2 } ] } })"), std::runtime_error);
    EXPECT_THROW (Scenario::fromJson (R"({ "file_store": { "files": [ { "path": "a.wav", "signal": "hum" } ] } })"), std::runtime_error);
    EXPECT_THROW (Scenario::fromJson (R"({ "file_store": { "files": [ { "path": "a.wav", "bits": 20 } ] } })"), std::runtime_error);
    EXPECT_THROW (Scenario::fromJson (R"({ "file_store": { "extra": 1 } })"), std::runtime_error);
    // Channels, bits and signal are left out here and the entry is still accepted, so a path and a
    // length are enough for a file.
    const auto s = Scenario::fromJson (R"({ "file_store": { "folders": [ "A/B" ], "files": [ { "path": "A/x.wav", "seconds": 1 } ] } })");
    ASSERT_EQ (s.storedFiles.size(), 1u);
    EXPECT_EQ (s.storedFolders, std::vector<std::string> { "A/B" });
}

TEST (Scenario, ReadsEveryKindOfValue)
{
    // Enumerated values may be given as a number or by name: state uses the first form and usage
    // the second, where USED_BY_ME has to come out as 2.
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
    // The misspellings are part of the cases. Correcting one removes the error its row relies on,
    // and the message must quote the misspelled word back.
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
            // The second argument is the source name that the message has to repeat, so that a
            // user with several files knows which one to open.
            Scenario::fromJson (c.json, "case.json");
            // Reached only if nothing was thrown. It records a failure without leaving the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.json;
        }
        catch (const std::runtime_error& e)
        {
            const std::string what = e.what();
            EXPECT_NE (what.find ("case.json"), std::string::npos) << what;
            EXPECT_NE (what.find (c.expected), std::string::npos) << what;
        }
    }
    // A file that cannot be opened is reported with the same exception type as bad content, so
    // callers need one handler.
    EXPECT_THROW (Scenario::fromFile ("/nonexistent/scenario.json"), std::runtime_error);
}
}
}
