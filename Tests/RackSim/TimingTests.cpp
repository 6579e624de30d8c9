/*
 * Measures how long the simulator takes to answer a scripted client, over a live connection. Each
 * test connects, sets up the condition under test, notes the clock next to the sends it times and
 * compares that with the arrival time the client kept for the reply. Lower bounds show that a
 * configured delay or pause was applied, and upper bounds leave slack for thread scheduling. Audio
 * has to be armed and started with GO before samples come back, so the place where the clock is
 * read decides what is being timed.
 */
#include "RackSimulator.h"
#include "ScriptedClient.h"
#include "SimTestScenarios.h"

#include <gtest/gtest.h>

#include <thread>

// Tests whose pass marks are wall-clock bounds: they stay out of the
// sanitizer runs, where everything runs many times slower.
namespace rkw::sim::test
{
namespace
{
// The result is signed: it is negative when b lies before a.
double msSince (Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli> (b - a).count();
}

TEST (RackSimulator, RealTimePlayOutIsPacedByTheClockAndUnderflowsAreReported)
{
    auto scenario = defaultScenario();
    scenario.queueSizeIntervalMs = 20;
    RackSimulator sim (scenario);
    ScriptedClient client;
    ASSERT_TRUE (connectAndRequest (sim, client));
    const SimStreamFormat f { 0, 24, 512001, 48000 };
    client.setCodec (f, 2);
    client.audioCmd (msg_audio_cmd::ARM);

    // 9720 samples at 48 kHz last 202.5 ms, which is why the queue is expected to report at least
    // 199 ms below.
    const auto signal = testSignal (9721, 0.25, 64.0);   // 18 whole 540-sample frames and one sample
    for (int c = 0; c < 2; ++c)
        client.sendAudio (c, signal);

    // Held while armed: the queue reports the 200 ms.
    ASSERT_TRUE (client.waitFor ([&] {
        // The latest report counts here, since the queue grows while the audio arrives. The empty
        // check must come first, because back() on an empty vector is undefined.
        const auto q = client.received (msg_base::QUEUE_SIZE);
        return ! q.empty() && q.back().envelope->queue_size().queue_ms_size() == 2
               && q.back().envelope->queue_size().queue_ms (0) >= 199.0;
    }, 2000));
    // ARM alone must not let any audio out; only GO starts the return.
    EXPECT_TRUE (client.returned (0).empty());

    // Read before GO is sent, so the lateness below includes the command's own trip to the
    // simulator.
    const auto go = Clock::now();
    client.audioCmd (msg_audio_cmd::GO);
    ASSERT_TRUE (client.waitFor ([&] {
        // Searches all reports and not just the last, as the flag may have been set in an earlier
        // one.
        for (const auto& q : client.received (msg_base::QUEUE_SIZE))
            if (q.envelope->queue_size().underflow())
                return true;
        return false;
    }, 3000)) << "an empty queue is reported as an underflow";
    // 24000 samples are 500 ms, well past the 202.5 ms that were queued, so the return has to
    // carry on after the queue is empty.
    ASSERT_TRUE (client.waitFor ([&] { return client.returned (0).size() >= 24000; }, 3000));

    // Sample k leaves about k / 48 ms after GO.
    for (const std::size_t k : { std::size_t (4800), std::size_t (9000), std::size_t (19200) })
    {
        // Sample 4800 is due 100 ms after GO, so an arrival at 130 ms gives 30. Sample 19200 is
        // due at 400 ms, in the silent part, which shows that the pacing holds after the underflow
        // too.
        const double late = msSince (go, client.returnedAt (0, k)) - double (k) / 48.0;
        EXPECT_GT (late, -5.0) << "sample " << k << " came too early";
        EXPECT_LT (late, 60.0) << "sample " << k << " came too late";
    }
    const auto out = client.returned (0);
    for (std::size_t i = 0; i < 9720; ++i)
        ASSERT_EQ (out[i], signal[i]) << i;
    // Starts at 9720 although a 9721st sample was sent: it does not fill a frame, and its place
    // must already be silent.
    for (std::size_t i = 9720; i < 24000; ++i)
        ASSERT_EQ (out[i], 0.0f) << "silence after the queue ran dry, at " << i;
    // 24000 - 9720 = 14280 silent samples have gone out by now, so a bound of 10000 leaves room.
    EXPECT_GT (sim.audioStats().channels[0].dropDebt, 10000) << "later samples will be dropped";
}

TEST (RackSimulator, ProcessingDelayIsAddedToTheReturn)
{
    struct Case
    {
        double delayMs;
    };
    // The zero case is the baseline: it shows that 60 ms of slack covers everything except the
    // configured delay. Each case gets a simulator and client of its own, so nothing queued
    // carries over.
    for (const auto c : { Case { 0.0 }, Case { 150.0 } })
    {
        RackSimulator sim (defaultScenario());
        sim.setPacing (RackSimulator::Pacing::immediate);
        sim.setProcessingDelayMs (c.delayMs);
        ScriptedClient client;
        ASSERT_TRUE (client.connect (sim.start (0)));
        ASSERT_TRUE (client.requestConnection (2, 2));
        client.setCodec ({ 0, 16, 512001, 48000 }, 2);
        client.audioCmd (msg_audio_cmd::ARM);
        for (int ch = 0; ch < 2; ++ch)
            client.sendAudio (ch, testSignal (1800, 0.1, 20.0));
        // The simulator handles frames in order: once the ping is answered the
        // audio is queued, and GO times the processing alone.
        client.send (msg_base::PING_REQ);
        ASSERT_TRUE (client.waitForId (msg_base::PING_RSP, 1, failAfterMs));
        // The codec reply must be in as well, so that no setup work is left to fall inside the
        // timed span.
        ASSERT_TRUE (client.waitForId (msg_base::SET_CODEC, 1, failAfterMs));
        const auto go = Clock::now();
        client.audioCmd (msg_audio_cmd::GO);
        ASSERT_TRUE (client.waitForId (msg_base::AUDIO, 1, 3000));
        // Uses the message's own arrival time, so a late wake-up of the waiting test thread is not
        // counted.
        const double took = msSince (go, client.received (msg_base::AUDIO)[0].time);
        EXPECT_GE (took, c.delayMs);
        EXPECT_LT (took, c.delayMs + 60.0);
    }
}

TEST (RackSimulator, NetworkEmulationDelaysBothWaysAndKeepsOrder)
{
    RackSimulator sim (defaultScenario());
    sim.setNetworkEmulation (40.0, 0.0);
    ScriptedClient client;
    ASSERT_TRUE (connectAndRequest (sim, client));
    const auto sentAt = Clock::now();
    client.send (msg_base::PING_REQ);
    ASSERT_TRUE (client.waitForId (msg_base::PING_RSP, 1, 2000));
    const double rtt = msSince (sentAt, client.received (msg_base::PING_RSP)[0].time);
    // The delay applies once each way: 40 ms for the request and 40 ms for the reply.
    EXPECT_GE (rtt, 80.0);
    EXPECT_LT (rtt, 200.0);

    // Changed on the live connection. With up to 15 ms of jitter and frames sent back to back,
    // delays applied to each frame independently would let later frames overtake earlier ones.
    sim.setNetworkEmulation (20.0, 15.0);
    for (int i = 1; i <= 30; ++i)
    {
        auto codec = ScriptedClient::envelopeOf (msg_base::SET_CODEC);
        codec.mutable_set_codec()->set_depth (24);
        // The bit rate serves as a sequence number from 1 to 30, which the echo brings back.
        codec.mutable_set_codec()->set_bit_rate (i);
        codec.mutable_set_codec()->set_sample_rate (48000);
        client.send (codec);
    }
    ASSERT_TRUE (client.waitForId (msg_base::SET_CODEC, 30, 3000));
    // Echo i must carry i + 1, which relies on no other SET_CODEC having arrived on this
    // connection before the loop.
    const auto echoes = client.received (msg_base::SET_CODEC);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ (echoes[std::size_t (i)].envelope->set_codec().bit_rate(), i + 1) << "frames keep their order under jitter";
}

TEST (RackSimulatorFaults, StopReadingForAWhileResumesByItself)
{
    RackSimulator sim (defaultScenario());
    ScriptedClient client;
    ASSERT_TRUE (connectAndRequest (sim, client));
    auto pause = faultOf (SimFault::Action::stopReading);
    // Nothing lifts the fault later on, so the second ping can only be answered if the pause ends
    // by itself.
    pause.durationMs = 300;
    sim.setFault (pause);
    client.send (msg_base::PING_REQ);    // read, then the reader holds
    client.send (msg_base::PING_REQ);
    // Read after both sends, when the pause may already be running, hence a bound of 250 ms for a
    // pause of 300 ms.
    const auto sentAt = Clock::now();
    ASSERT_TRUE (client.waitForId (msg_base::PING_RSP, 2, 3000));
    const double ms = std::chrono::duration<double, std::milli> (client.received (msg_base::PING_RSP)[1].time - sentAt).count();
    EXPECT_GE (ms, 250.0);
}

TEST (RackSimulatorFaults, DelayedAudioArrivesLate)
{
    RackSimulator sim (defaultScenario());
    sim.setPacing (RackSimulator::Pacing::immediate);
    ScriptedClient client;
    ASSERT_TRUE (connectAndRequest (sim, client));
    auto delay = faultOf (SimFault::Action::audioDelay);
    delay.delayMs = 200;
    sim.setFault (delay);
    client.setCodec ({ 0, 16, 512001, 48000 }, 2);
    client.audioCmd (msg_audio_cmd::ARM);
    client.audioCmd (msg_audio_cmd::GO);
    // Read before the audio is sent, so the full 200 ms must lie between this point and the first
    // returned frame.
    const auto sentAt = Clock::now();
    for (int ch = 0; ch < 2; ++ch)
        client.sendAudio (ch, test::testSignal (1800, 0.1, 20.0));
    client.send (msg_base::PING_REQ);
    ASSERT_TRUE (client.waitForId (msg_base::AUDIO, 1, 3000));
    // No wait of its own is needed: the ping was sent after the audio but must be answered before
    // it, so its reply has to be here once the audio is. The size check guards the index below.
    const auto ping = client.received (msg_base::PING_RSP);
    ASSERT_EQ (ping.size(), 1u);
    const double late = std::chrono::duration<double, std::milli> (client.received (msg_base::AUDIO)[0].time - sentAt).count();
    EXPECT_GE (late, 200.0);
    EXPECT_LT (ping[0].time, client.received (msg_base::AUDIO)[0].time) << "only the audio lane is delayed";
}
}
}
