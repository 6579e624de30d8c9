// The timeline through the transitions of the link, each run through the
// simulator's gain unit at x2 and checked sample by sample: a host reset
// mid-stream, connecting and a refused connection, every framing fault the
// simulator injects, an underflow, and a balancing transport stop with the
// link resampled.
#include "SessionRig.h"

#include <gtest/gtest.h>

#include <atomic>

#include <cmath>
#include <limits>

using namespace rkw;
using namespace rkw::test;
using Id = ClientAudio::msg_base;

namespace
{
constexpr int stepTimeoutMs = 20000;

struct Rig : SessionRig
{
    explicit Rig (double rate = 48000.0, const std::function<void (sim::Scenario&)>& change = {},
                  const std::function<void (SessionOptions&)>& tune = {}, int format = 2)
        : SessionRig (rate, { { "delaySize", 2 }, { "format", format }, { "enableIdleTimeout", "no" } }, change, tuned (tune))
    {
    }

    static SessionOptions tuned (const std::function<void (SessionOptions&)>& tune)
    {
        auto o = testOptions();
        if (tune)
            tune (o);
        return o;
    }

    int lag() { return session().getLatencySamples(); }

    bool finish (AudioDriver& driver)
    {
        const bool done = pumpUntil ([&] { return driver.finished(); }, 60000);
        driver.stop();
        return done;
    }
};

void expectHolds (const Timeline& check)
{
    EXPECT_TRUE (check.problems().empty()) << check.describe();
}

// A connection that ends and a later one that is granted, as the test saw
// them: the end begins at `endFrom` (a fault armed, a connection refused) and
// is complete by `endSeen`; the next connection is asked for at `connectAt`.
// Silence and the dry input are allowed through each transition, only the
// dry input between them.
std::vector<Timeline::Window> endAndReconnect (const AudioDriver& driver, int lag, const std::string& what, std::int64_t endFrom,
                                               std::int64_t endSeen, std::int64_t connectAt)
{
    auto ending = transitionWindow (endFrom, lag, what);
    ending.to = std::max (ending.to, transitionWindow (endSeen, lag, what).to);
    std::vector<Timeline::Window> w { ending };
    if (ending.to < connectAt)
        w.push_back ({ ending.to, connectAt, what + ", dry until the next connection", false });
    auto back = transitionWindow (connectAt, lag, what + ", next connection");
    const auto granted = driver.firstBlockInState (2, connectAt);
    if (granted >= 0)
        back.to = std::max (back.to, transitionWindow (granted, lag, what).to);
    w.push_back (back);
    return w;
}
}

TEST (SessionTransitions, AHostResetMidStreamNeverDecodesOldPacketsIntoTheNewStream)
{
    // Packets in flight both ways when the host resets.
    Rig rig (48000.0, [] (sim::Scenario& s) { s.networkDelayMs = 30.0; });
    ASSERT_TRUE (rig.throughGain());
    ASSERT_TRUE (rig.connect());
    AudioDriver driver (*rig.processor, 2);
    // Each reset a quarter of a second after the stream before it returned.
    std::atomic<std::int64_t> resetAt { -1 }, resetDone { -1 };
    driver.beforeBlock = [&] (std::int64_t t) {
        if (const auto at = resetAt.load(); at >= 0 && t >= at)
        {
            resetAt = -1;
            rig.processor->reset();
            resetDone = t;
        }
    };
    auto streaming = rig.startStreaming (driver, { 512 });
    ASSERT_GE (streaming, 0) << "the stream never returned";
    std::vector<std::int64_t> resets;
    for (int i = 0; i < 2; ++i)
    {
        const int reflows = rig.streamState().first;
        resetDone = -1;
        resetAt = driver.samplesDone() + 12000;
        ASSERT_TRUE (pumpUntil ([&] { return resetDone.load() >= 0; }, failAfterMs));
        resets.push_back (resetDone.load());
        // The reset's own reflow, then its stream's return.
        ASSERT_TRUE (pumpUntil ([&] { return rig.streamState().first > reflows && rig.streamState().second; }, failAfterMs))
            << "the stream did not return after reset " << i;
    }
    ASSERT_TRUE (rig.runUntilTheStreamReturns (driver, 1.0));
    const int lag = rig.lag();
    std::vector<Timeline::Window> windows;
    for (const auto t : resets)
        windows.push_back (transitionWindow (t, lag, "host reset"));
    expectHolds (checkRun (driver, rig.timelineAfterRun(), windows));
    EXPECT_GE (rig.simulator->recordedMessages (Id::AUDIO_CMD).size(), 6u) << "the link was not armed again";
}

TEST (SessionTransitions, ConnectingMidStreamAfterARefusalKeepsTheTimeline)
{
    Rig rig;
    ASSERT_TRUE (rig.throughGain());
    rig.simulator->setGrant (false, "blocked");
    AudioDriver driver (*rig.processor, 2);
    driver.start ({ 512 }, 48000.0, 48000 * 30);

    ASSERT_TRUE (rig.reach (driver, 24000));
    const auto refusedFrom = driver.samplesDone();
    ASSERT_TRUE (rig.session().connectToServer ("127.0.0.1", rig.simulator->port(), 3000));
    ASSERT_TRUE (pumpUntil ([&] { return rig.log->countPrefix ("connection lost complete") == 1; }, stepTimeoutMs));
    const auto refusedSeen = driver.samplesDone();
    EXPECT_EQ (rig.session().getConnectionStatusText(), "Account blocked");

    ASSERT_TRUE (rig.reach (driver, refusedSeen + 24000));
    rig.simulator->setGrant (true);
    const auto connectAt = driver.samplesDone();
    ASSERT_TRUE (rig.connect());
    ASSERT_TRUE (rig.runUntilTheStreamReturns (driver, 2.0)) << "the stream did not return after the connection";

    // The dry input on the lag before, during and after the refusal; the
    // rack's audio once the second connection is granted.
    auto settings = rig.timelineAfterRun();
    settings.startWindow = refusedFrom;
    const auto check = checkRun (driver, settings,
                                 endAndReconnect (driver, rig.lag(), "refused connection", refusedFrom, refusedSeen, connectAt));
    expectHolds (check);
    EXPECT_GT (check.report().drySamples, 2 * 24000) << check.describe();
}

namespace
{
struct FaultCase
{
    const char* name;
    sim::SimFault::Action action;
};

std::ostream& operator<< (std::ostream& os, const FaultCase& c)
{
    return os << c.name;
}

class SessionFramingFaults : public ::testing::TestWithParam<FaultCase>
{
};
}

TEST_P (SessionFramingFaults, EndTheConnectionAndTheTimelineHoldsThroughTheReconnection)
{
    const auto& c = GetParam();
    const bool stall = c.action == sim::SimFault::Action::stopReading;
    Rig rig (
        48000.0, [&] (sim::Scenario& s) { s.receiveBufferBytes = stall ? 4096 : 0; },
        [&] (SessionOptions& o) { o.senderWatchdogMs = stall ? 300 : o.senderWatchdogMs; });
    ASSERT_TRUE (rig.throughGain());
    ASSERT_TRUE (rig.connect());
    AudioDriver driver (*rig.processor, 2);
    // Long enough for any reconnection; the run ends once the stream is back.
    driver.start ({ 512 }, 48000.0, 48000 * 30);

    const std::int64_t faultAt = 48000;
    ASSERT_TRUE (rig.reach (driver, faultAt));
    const auto armedAt = driver.samplesDone();
    sim::SimFault fault;
    fault.action = c.action;
    rig.simulator->setFault (fault);
    if (stall)
    {
        // Large messages fill the socket's buffers quickly, so the writer blocks.
        const std::vector<char> bulk (65536, 0x7f);
        for (int i = 0; i < 400; ++i)
            rig.session().sendMidi (2, bulk.data(), int (bulk.size()));
    }
    ASSERT_TRUE (pumpUntil ([&] { return rig.log->countPrefix ("connection lost complete") == 1; }, stepTimeoutMs));
    const auto lostSeen = driver.samplesDone();
    rig.simulator->clearFaults();
    if (stall)
    {
        // The stalled server only sees the client gone once it reads again.
        sim::SimFault resume;
        resume.action = sim::SimFault::Action::resumeReading;
        rig.simulator->setFault (resume);
    }
    ASSERT_TRUE (rig.simulator->waitUntilFree (stepTimeoutMs));
    // The next connection reads with the system's buffer. A 4 KB window that
    // fills once, when the simulator falls behind on a loaded machine, opens
    // again only through the client's zero-window probes, whose back-off
    // stalls the stream for seconds: that would be this rig's fault, not a
    // server's.
    if (stall)
        rig.simulator->setReceiveBufferBytes (0);
    const auto connectAt = driver.samplesDone();
    ASSERT_TRUE (rig.connect());
    ASSERT_TRUE (rig.runUntilTheStreamReturns (driver, 2.0)) << "the stream did not return after the reconnection";

    EXPECT_EQ (rig.simulator->acceptedConnections(), 2);
    const auto check = checkRun (driver, rig.timelineAfterRun(), endAndReconnect (driver, rig.lag(), c.name, armedAt, lostSeen, connectAt));
    expectHolds (check);
    EXPECT_GT (check.report().returnedSamples, 2 * 48000) << check.describe();
}

INSTANTIATE_TEST_SUITE_P (
    Faults, SessionFramingFaults,
    ::testing::Values (FaultCase { "wrong_magic", sim::SimFault::Action::wrongMagic },
                       FaultCase { "oversize_length", sim::SimFault::Action::oversizeLength },
                       FaultCase { "truncated_frame", sim::SimFault::Action::truncatedFrame },
                       FaultCase { "peer_stops_reading", sim::SimFault::Action::stopReading }),
    [] (const ::testing::TestParamInfo<FaultCase>& info) { return std::string (info.param.name); });

TEST (SessionTransitions, UnderflowsRepayTheirSilenceSoTheLagStaysExact)
{
    // The returned audio is held back past the play-out buffer three times;
    // the silence played meanwhile is paid back by dropping as many received
    // samples, and whatever the ring still held when it ran short goes with it.
    Rig rig;
    ASSERT_TRUE (rig.throughGain());
    ASSERT_TRUE (rig.connect());
    for (int i = 0; i < 3; ++i)
    {
        sim::SimFault late;
        late.action = sim::SimFault::Action::audioDelay;
        late.atMs = 1200.0 + 900.0 * i;
        late.delayMs = 250.0 + 17.0 * i;
        rig.simulator->setFault (late);
        sim::SimFault onTime = late;
        onTime.atMs += 300.0;
        onTime.delayMs = 0.0;
        rig.simulator->setFault (onTime);
    }
    AudioDriver driver (*rig.processor, 2);
    rig.run (driver, { 512 }, 5.0);
    const auto check = checkRun (driver, rig.timelineAfterRun());
    expectHolds (check);
    EXPECT_GT (check.report().silentInUnderflowBlocks, 0) << "no underflow happened; " << check.describe();
    EXPECT_GT (rig.session().getUnderflowBlocks(), 0);
}

TEST (SessionTransitions, ABalancingStopOfAResampledLinkMovesTheQueueAndKeepsTheLag)
{
    // 44.1 kHz in the host, 48 kHz on the link. The server keeps more queued
    // than the client's play-out buffer, so the stop has something to move.
    Rig rig (44100.0, [] (sim::Scenario& s) { s.processingDelayMs = 0.0; });
    ASSERT_TRUE (rig.throughGain());
    ASSERT_TRUE (rig.connect());
    AudioDriver driver (*rig.processor, 2);
    // The transport plays from the stream's return and stops once the
    // session has watched both queues long enough to balance them (more than
    // ten status ticks of playing): on a loaded machine neither comes at a
    // fixed sample.
    std::atomic<std::int64_t> playFrom { std::numeric_limits<std::int64_t>::max() };
    std::atomic<std::int64_t> stopAt { std::numeric_limits<std::int64_t>::max() };
    std::atomic<bool> stopNow { false };
    // Whether the rack's audio is back for good, as the driver's thread sees
    // its blocks: the last one carried it (within the resampled link's
    // tolerance), and none reported an underflow for a second.
    const int lag = rig.lag();
    std::int64_t sinceUnderflow = 0;
    std::atomic<bool> back { false };
    driver.beforeBlock = [&] (std::int64_t t) {
        if (stopNow.load() && stopAt.load() == std::numeric_limits<std::int64_t>::max())
            stopAt = t;
        rig.playHead.position = t;
        rig.playHead.playing = t >= playFrom.load() && t < stopAt.load();
        if (! driver.blocks.empty())
            sinceUnderflow = driver.blocks.back().underflow ? 0 : sinceUnderflow + driver.blocks.back().n;
        back = sinceUnderflow >= 44100 && driver.lastBlockReturned (lag, 2.0f, 4.0e-2);
    };
    const auto streaming = rig.startStreaming (driver, { 512 }, 44100.0);
    ASSERT_GE (streaming, 0) << "the stream never returned";
    playFrom = streaming;
    ASSERT_TRUE (rig.simulator->waitForReceived (Id::START_PLAYBACK, 1, stepTimeoutMs));
    auto queueSizesWhilePlaying = [&] {
        int n = -1;
        for (const auto& m : rig.simulator->recordedMessages())
            if (m.id() == Id::START_PLAYBACK)
                n = 0;
            else if (m.id() == Id::QUEUE_SIZE && n >= 0)
                ++n;
        return n;
    };
    ASSERT_TRUE (pumpUntil ([&] { return driver.samplesDone() >= streaming + 2 * 44100 && queueSizesWhilePlaying() > 15; },
                            stepTimeoutMs));
    const auto before = rig.simulator->audioStats();
    ASSERT_EQ (rig.simulator->recordedMessages (Id::MODIFY_QUEUE_SIZE).size(), 0u);
    stopNow = true;
    ASSERT_TRUE (pumpUntil ([&] { return stopAt.load() != std::numeric_limits<std::int64_t>::max(); }, stepTimeoutMs));
    ASSERT_TRUE (rig.simulator->waitForReceived (Id::MODIFY_QUEUE_SIZE, 2, stepTimeoutMs));

    // The stop's balancing: the changes sent with the stop, between its
    // STOP_PLAYBACK and the PLAYBACK_STATUS behind it, one for each channel.
    std::vector<sim::RecordedMessage> modify;
    bool inStop = false;
    for (const auto& m : rig.simulator->recordedMessages())
    {
        if (m.id() == Id::STOP_PLAYBACK)
            inStop = true;
        else if (inStop && m.id() == Id::MODIFY_QUEUE_SIZE)
            modify.push_back (m);
        else if (inStop && m.id() == Id::PLAYBACK_STATUS)
            break;
    }
    ASSERT_EQ (modify.size(), 2u);
    const double deltaMs = modify[0].envelope->modify_queue_size().delta_ms();
    EXPECT_NE (deltaMs, 0.0) << "the stop balanced nothing";
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (modify[ch].envelope->modify_queue_size().channel(), int (ch));
        EXPECT_EQ (modify[ch].envelope->modify_queue_size().delta_ms(), deltaMs);
    }
    // The server's queue moved by the amount asked for, on both channels:
    // read once the server has made the change, before a re-centring of the
    // play-out (a second and more later, after a return that a loaded
    // machine made late) moves it again.
    const auto moved = std::int64_t (std::abs (deltaMs) * 48000.0 / 1000.0);
    auto movedBy = [&] (const sim::RackAudioLoop::Stats& after, std::size_t ch) {
        const auto& a = after.channels[ch];
        const auto& b = before.channels[ch];
        return deltaMs > 0 ? a.inserted - b.inserted : (a.dropped + a.dropDebt) - (b.dropped + b.dropDebt);
    };
    ASSERT_TRUE (rig.simulator->waitFor ([&] {
        const auto stats = rig.simulator->audioStats();
        return stats.channels.size() == 2 && movedBy (stats, 0) >= moved && movedBy (stats, 1) >= moved;
    }, stepTimeoutMs)) << "the server's queue did not move by " << moved << " samples";
    if (deltaMs > 0)
    {
        const auto after = rig.simulator->audioStats();
        for (std::size_t ch = 0; ch < 2; ++ch)
            EXPECT_EQ (movedBy (after, ch), moved) << "channel " << ch;
    }

    // On past the stop's silence, and until the rack's audio is back: a
    // return made late by a loaded machine may leave a debt that the session
    // re-centres the play-out for, silent once more.
    const std::int64_t stopped = stopAt.load();
    ASSERT_TRUE (rig.reach (driver, stopped + 3 * lag + 4 * 512 + 8820 + 44100));
    ASSERT_TRUE (pumpUntil ([&] { return back.load(); }, stepTimeoutMs)) << "the stream did not return after the stop";
    driver.stop();
    EXPECT_EQ (rig.lag(), lag);
    EXPECT_TRUE (rig.log->containsPrefix ("filtered rtd: "));
    // Every later change is a re-centring of the play-out, which says so.
    EXPECT_TRUE (rig.simulator->waitFor ([&] {
        return rig.simulator->recordedMessages (Id::MODIFY_QUEUE_SIZE).size()
            == 2 + 2 * std::size_t (rig.log->countPrefix ("play-out re-centred"));
    }, stepTimeoutMs)) << rig.simulator->recordedMessages (Id::MODIFY_QUEUE_SIZE).size() << " changes of the queue, "
                       << rig.log->countPrefix ("play-out re-centred") << " re-centrings";

    // Examined well past the stop's silent window (3 x the delay, timed by
    // the wall clock: a fifth of a second of slack): the same lag.
    const auto check = checkRun (driver, rig.timelineAfterRun (120, 4.0e-2), { { stopped, stopped + 3 * lag + 4 * 512 + 8820, "stop" } });
    expectHolds (check);
    EXPECT_GT (check.report().lastReturned, stopped + 3 * lag + 44100) << check.describe();
}
