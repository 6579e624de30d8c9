/*
 * Connects a scripted client to a simulator in the same process and checks how both sides behave
 * when the stream, the messages or the reading go wrong. Faults are injected either at run time
 * through setFault or beforehand through the scenario's fault list. The client's view (lost or
 * not, the reason, received envelopes) is then held against the simulator's log, counters and
 * recorded messages. The two sides run concurrently, so a test first waits, with a time limit, for
 * the event it depends on. One client is served at a time, which is why reconnecting tests wait
 * until the simulator is free.
 */
#include "RackSimulator.h"
#include "ScriptedClient.h"
#include "SimTestScenarios.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace rkw::sim::test
{
namespace
{
TEST (RackSimulatorFaults, BrokenFramingEndsTheClientsConnection)
{
    struct Case
    {
        SimFault::Action action;
        const char* reasonPart;   // in the client's framing error, empty: any
    };
    const Case cases[] = {
        { SimFault::Action::wrongMagic, "magic" },
        { SimFault::Action::oversizeLength, "" },
        { SimFault::Action::truncatedFrame, "middle" },
        { SimFault::Action::close, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (SimFault::actionName (c.action));
        RackSimulator sim (defaultScenario());
        ScriptedClient client;
        ASSERT_TRUE (client.connect (sim.start (0)));
        ASSERT_TRUE (client.requestConnection (2, 2));
        // Taken before the fault is set, so the loop below looks just at envelopes that came in
        // later.
        const auto before = client.received().size();
        sim.setFault (faultOf (c.action));
        ASSERT_TRUE (client.waitFor ([&] { return client.isLost(); }, 3000));
        const auto reason = client.lostReason();
        EXPECT_FALSE (reason.empty());
        // An empty part is skipped because find would report it at position 0 in whatever text the
        // client gave.
        if (*c.reasonPart != 0)
        {
            EXPECT_NE (reason.find (c.reasonPart), std::string::npos) << reason;
        }
        for (std::size_t i = before; i < client.received().size(); ++i)
            EXPECT_NE (client.received()[i].envelope->id(), msg_base::SPLASH_SCREEN) << "a cut frame is never delivered";
        EXPECT_TRUE (sim.waitUntilFree (2000));
    }
}

TEST (RackSimulatorFaults, CloseAfterNFramesCountsReceivedFrames)
{
    auto scenario = defaultScenario();
    SimFault f = faultOf (SimFault::Action::close);
    f.afterFrames = 4;
    scenario.faults.push_back (f);
    RackSimulator sim (scenario);
    ScriptedClient client;
    ASSERT_TRUE (connectAndRequest (sim, client));
    // The connection request counts as frame 1, so pings 1 to 3 are frames 2 to 4 and get replies.
    // Pings 4 to 6 go past the limit; their send results are ignored because the connection may
    // already be closing.
    for (int i = 0; i < 6; ++i)
        client.send (msg_base::PING_REQ);
    ASSERT_TRUE (client.waitFor ([&] { return client.isLost(); }, 3000));
    EXPECT_EQ (client.received (msg_base::PING_RSP).size(), 3u) << "the request and three pings were served";
    EXPECT_TRUE (sim.logContains ("fault: close after 4 frames"));
}

TEST (RackSimulatorFaults, NoticesAndUnknownIdsArriveAsPromised)
{
    RackSimulator sim (defaultScenario());
    ScriptedClient client;
    ASSERT_TRUE (connectAndRequest (sim, client));

    auto unknown = faultOf (SimFault::Action::unknownId);
    unknown.messageId = 13;
    sim.setFault (unknown);
    auto splash = faultOf (SimFault::Action::splashScreen);
    splash.text = "Maintenance at noon";
    splash.reset = true;
    sim.setFault (splash);
    auto reset = faultOf (SimFault::Action::serverReset);
    reset.resetTime = 1767225600;
    sim.setFault (reset);
    auto far = faultOf (SimFault::Action::unknownId);
    far.messageId = 100;
    // The four faults are set without waiting in between and the four messages are all required
    // below, so a new fault must not displace a pending one.
    sim.setFault (far);

    // The waits do not follow the order of sending: 100 was set last but is awaited second. An
    // envelope that has already arrived must therefore satisfy a wait.
    ASSERT_TRUE (client.waitForId (13, 1, 2000));
    ASSERT_TRUE (client.waitForId (100, 1, 2000));
    ASSERT_TRUE (client.waitForId (msg_base::SPLASH_SCREEN, 1, 2000));
    ASSERT_TRUE (client.waitForId (msg_base::SERVER_RESET, 1, 2000));
    EXPECT_FALSE (client.received (13)[0].envelope->has_capture_cmd()) << "an unknown id travels without member";
    const auto& s = client.received (msg_base::SPLASH_SCREEN)[0].envelope->splash_screen();
    EXPECT_TRUE (s.show());
    EXPECT_TRUE (s.reset());
    EXPECT_EQ (s.msg(), "Maintenance at noon");
    EXPECT_EQ (client.received (msg_base::SERVER_RESET)[0].envelope->server_reset().reset_time(), 1767225600);
    EXPECT_FALSE (client.isLost());
}

TEST (RackSimulatorFaults, StopReadingBacksUpTheClientsWrites)
{
    RackSimulator sim (defaultScenario());
    ScriptedClient client;
    ASSERT_TRUE (connectAndRequest (sim, client));
    sim.setFault (faultOf (SimFault::Action::stopReading));

    std::atomic<int> written { 0 };
    std::atomic<bool> stop { false };
    // From here to the join the checks are EXPECT, not ASSERT: an early return would destroy a
    // joinable std::thread, which terminates the program.
    std::thread writer ([&] {
        auto big = ScriptedClient::envelopeOf (msg_base::MIDI_CMD);
        big.mutable_midi_cmd()->set_equip_id (1);
        big.mutable_midi_cmd()->set_data (std::string (64 * 1024, '\x7f'));
        while (! stop && client.send (big))
            ++written;
    });

    // The writes stall once the socket buffers are full.
    int last = -1;
    bool stalled = false;
    for (int i = 0; i < 100 && ! stalled; ++i)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        // Stalled means two readings 200 ms apart show the same count. Readings of 0, 40, 40 stall
        // at the third; last > 0 keeps a writer that has not finished its first send from passing
        // as stalled. The loop gives up after 100 readings, about 20 seconds.
        stalled = written.load() == last && last > 0;
        last = written.load();
    }
    EXPECT_TRUE (stalled) << "the client kept writing while the server did not read";
    const auto receivedWhileStopped = sim.recordedMessages (msg_base::MIDI_CMD).size();
    EXPECT_LT (receivedWhileStopped, std::size_t (written.load()));

    sim.setFault (faultOf (SimFault::Action::resumeReading));
    EXPECT_TRUE (sim.waitFor ([&] { return written.load() > last + 5; }, 5000)) << "writes flow again";
    // The writer looks at stop just between sends. Disconnecting before the join keeps a send in
    // progress from holding the join up.
    stop = true;
    client.disconnect();
    writer.join();
}

TEST (RackSimulatorFaults, AReceiveBufferSetForLaterConnectionsReachesTheirSockets)
{
    auto scenario = defaultScenario();
    scenario.receiveBufferBytes = 4096;
    RackSimulator sim (scenario);
    const int port = sim.start (0);
    // The kernel doubles what it is given.
    const auto bufferOfNextConnection = [&] {
        // The size belongs to the simulator's end of the connection, so it is read while the
        // client is still connected. A failed step gives -1, which matches neither doubled size
        // expected below.
        ScriptedClient client;
        if (! client.connect (port) || ! sim.waitFor ([&] { return sim.hasClient(); }, 5000))
            return -1;
        const int size = sim.connectionReceiveBufferBytes();
        client.disconnect();
        return sim.waitUntilFree (5000) ? size : -1;
    };
    EXPECT_EQ (bufferOfNextConnection(), 2 * 4096);
    sim.setReceiveBufferBytes (65536);
    EXPECT_EQ (bufferOfNextConnection(), 2 * 65536);
    sim.setReceiveBufferBytes (0);
    const int system = bufferOfNextConnection();
    // A second simulator with the untouched scenario supplies the reference value, since the
    // system's default size differs between machines.
    RackSimulator plain (defaultScenario());
    const int plainPort = plain.start (0);
    ScriptedClient client;
    ASSERT_TRUE (client.connect (plainPort));
    ASSERT_TRUE (plain.waitFor ([&] { return plain.hasClient(); }, 5000));
    EXPECT_EQ (system, plain.connectionReceiveBufferBytes()) << "0 gives the system's size back";
}

TEST (RackSimulatorFaults, MalformedInputEndsTheConnectionUnknownIdsDoNot)
{
    RackSimulator sim (defaultScenario());
    ScriptedClient client;
    ASSERT_TRUE (connectAndRequest (sim, client));

    // Ids the server does not handle are logged and the connection stays.
    for (const int id : { 13, 100, -1 })
    {
        auto e = ScriptedClient::envelopeOf (msg_base::id_e (id));
        client.send (e);
    }
    auto audio = ScriptedClient::envelopeOf (msg_base::AUDIO);
    audio.mutable_audio()->set_channel (7);
    audio.mutable_audio()->set_data ("junk");
    client.send (audio);
    // The ping goes last as a marker: frames on one connection arrive in order, so its reply means
    // the earlier messages were handled and their log lines can be checked without waiting.
    client.send (msg_base::PING_REQ);
    ASSERT_TRUE (client.waitForId (msg_base::PING_RSP, 1, 2000));
    EXPECT_TRUE (sim.logContains ("unhandled message id 13"));
    EXPECT_TRUE (sim.logContains ("unhandled message id 100"));
    EXPECT_TRUE (sim.logContains ("unhandled message id -1"));
    EXPECT_TRUE (sim.logContains ("audio for channel 7"));

    // A payload that is no envelope ends the connection with a log line.
    client.sendPayload ({ 0x0A, 0xFF, 0xFF, 0xFF });
    ASSERT_TRUE (client.waitFor ([&] { return client.isLost(); }, 2000));
    EXPECT_TRUE (sim.logContains ("malformed envelope of 4 bytes"));
}

TEST (RackSimulatorFaults, ScenarioFaultsFireOnEveryConnection)
{
    auto scenario = defaultScenario();
    auto f = faultOf (SimFault::Action::splashScreen);
    f.text = "Welcome";
    f.atMs = 50;
    scenario.faults.push_back (f);
    RackSimulator sim (scenario);
    const int port = sim.start (0);
    for (int round = 0; round < 2; ++round)
    {
        ScriptedClient client;
        ASSERT_TRUE (client.connect (port));
        // A TCP connect can succeed on the client's side before the server has accepted the
        // socket, so acceptance is checked at the simulator.
        ASSERT_TRUE (sim.waitFor ([&] { return sim.acceptedConnections() == round + 1; }, failAfterMs))
            << "round " << round << " was turned away";
        // The client is new in each round, so a splash from round 0 cannot satisfy round 1; the
        // fault has to fire again.
        ASSERT_TRUE (client.waitForId (msg_base::SPLASH_SCREEN, 1, failAfterMs)) << "round " << round;
        client.disconnect();
        // Without this wait the next client could arrive while the old connection still holds the
        // place, and be refused.
        ASSERT_TRUE (sim.waitUntilFree (failAfterMs));
    }
    EXPECT_FALSE (sim.logContains ("refusing a second connection"));
}
}
}
