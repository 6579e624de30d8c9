// Streaming tests whose assertions hold only at full speed: the host's
// stall that the pause detection must see exactly once, and the measured
// round trip against the emulated network. Kept out of the sanitizer runs.
#include "SessionRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <random>
#include <thread>

using namespace rkw;
using namespace rkw::test;
using Id = ClientAudio::msg_base;

namespace
{
struct Rig : SessionRig
{
    explicit Rig (double rate = 48000.0, const std::function<void (sim::Scenario&)>& change = {})
        : SessionRig (rate, { { "delaySize", 2 }, { "format", 2 }, { "enableIdleTimeout", "no" } }, change, options())
    {
    }

    static SessionOptions options()
    {
        auto o = testOptions();
        o.pauseBlocks = 3;
        return o;
    }
};
}

TEST (SessionStream, APausedHostIsReportedOnceAndResumedOnce)
{
    Rig rig;
    ASSERT_TRUE (rig.throughGain());
    ASSERT_TRUE (rig.connect());
    AudioDriver driver (*rig.processor, 2);
    std::atomic<bool> paused { false };
    driver.beforeBlock = [&] (std::int64_t t) {
        // 1.5 s in: after the one-second grace of the last reset.
        if (t >= 72000 && ! paused.exchange (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (300));
    };
    rig.run (driver, { 512 }, 2.5);
    // The end of the run is a pause as well; what counts is the order.
    pumpFor (100);
    std::string sequence;
    for (const auto& m : rig.simulator->recordedMessages (Id::AUDIO_CMD))
    {
        const auto cmd = m.envelope->audio_cmd().cmd();
        sequence += cmd == ClientAudio::msg_audio_cmd::PAUSE ? "P" : cmd == ClientAudio::msg_audio_cmd::RESUME ? "R" : "";
    }
    EXPECT_TRUE (sequence == "PR" || sequence == "PRP") << sequence;
    EXPECT_EQ (rig.log->countPrefix ("audio resume"), 1);
    // The host's stall is where the timeline may miss the rack's audio.
    const auto check = checkRun (driver, rig.timelineAfterRun(), { transitionWindow (72000, rig.session().getLatencySamples(), "pause") });
    EXPECT_TRUE (check.problems().empty()) << check.describe();
}

// A host clock that, once armed, is slow to answer the next block: a host
// catching up after a stall, still inside the block that ends the pause.
class SlowPlayHead : public TestPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (const int ms = slowNextMs.exchange (0); ms > 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (ms));
        return TestPlayHead::getPosition();
    }

    mutable std::atomic<int> slowNextMs { 0 };
};

// The host stalls between blocks for 100 to 500 ms at random while its
// transport plays, and reads its clock slowly in the block after each stall.
// Each stall is one pause, whatever the timer sees meanwhile: one PAUSE with
// its forced stop, one RESUME with a new start. Around them the rack's audio
// keeps the lag.
TEST (SessionStream, EachHostStallIsOnePauseAndTheTimelineHolds)
{
    SlowPlayHead clock;
    Rig rig;
    rig.processor->setPlayHead (&clock);
    ASSERT_TRUE (rig.throughGain());
    ASSERT_TRUE (rig.connect());

    std::mt19937 random (35);
    std::uniform_int_distribution<int> stallMs (100, 500), offset (0, 19200);
    constexpr int stalls = 4;
    std::vector<std::int64_t> stallAt;
    std::vector<int> stallLength;
    for (int k = 0; k < stalls; ++k)
    {
        // After the grace of the grant's reset, and far enough apart for the
        // rack's audio to return between the stops.
        stallAt.push_back (72000 + std::int64_t (k) * 96000 + offset (random));
        stallLength.push_back (stallMs (random));
    }
    // Two seconds after the last stall, and on until the rack's audio has
    // been back for half a second: a gap between blocks that the machine
    // makes is a pause too, and one near the end would leave its silence,
    // and that of the pause before it, to the end of a run of fixed length.
    const std::int64_t planned = stallAt.back() + 96000;
    constexpr std::int64_t returnedTail = 24000;
    const std::int64_t longest = planned + std::int64_t (failAfterMs) * 48;
    const int lag = rig.session().getLatencySamples();

    AudioDriver driver (*rig.processor, 2);
    std::size_t next = 0;
    std::int64_t returnedRun = 0;
    std::atomic<bool> back { false };
    clock.playing = true;
    driver.beforeBlock = [&] (std::int64_t t) {
        clock.position = t;
        returnedRun = driver.lastBlockReturned (lag, 2.0f) ? returnedRun + 512 : 0;
        if (t >= planned && returnedRun >= returnedTail)
            back = true;
        if (next < stallAt.size() && t >= stallAt[next])
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (stallLength[next]));
            clock.slowNextMs = 25;
            ++next;
        }
    };
    driver.start ({ 512 }, 48000.0, longest);
    ASSERT_TRUE (pumpUntil ([&] { return back.load() || driver.finished(); }, int (longest / 48) + failAfterMs));
    driver.stop();
    ASSERT_EQ (next, stallAt.size());
    const std::int64_t total = driver.samplesDone();

    // What the server heard: B a start, S a stop, P a pause, R a resume.
    std::string heard;
    for (const auto& m : rig.simulator->recordedMessages())
    {
        if (m.id() == Id::START_PLAYBACK)
            heard += "B";
        else if (m.id() == Id::STOP_PLAYBACK)
            heard += "S";
        else if (m.id() == Id::AUDIO_CMD && m.envelope->audio_cmd().cmd() == ClientAudio::msg_audio_cmd::PAUSE)
            heard += "P";
        else if (m.id() == Id::AUDIO_CMD && m.envelope->audio_cmd().cmd() == ClientAudio::msg_audio_cmd::RESUME)
            heard += "R";
    }
    // The end of the run may be a pause of its own.
    for (const char* tail : { "P", "S" })
        if (! heard.empty() && heard.back() == *tail)
            heard.pop_back();
    const auto pauses = std::count (heard.begin(), heard.end(), 'P');
    std::string expected = "B";
    for (int k = 0; k < pauses; ++k)
        expected += "SPRB";
    EXPECT_EQ (heard, expected);

    // Beyond the planned stalls only a gap between blocks the machine made
    // may be a pause. The session's timer measures from inside a block and
    // looks only while none runs, so a pause before a block needs the time
    // from the previous block's call to this one's return to reach the
    // pause length (less two milliseconds for the steps of its clock): a
    // slow block followed by a short gap may be one. Such a gap may also end
    // in a silent block without a pause, the one that met the lock of a
    // pause being sent.
    int gaps = 0;
    std::vector<Timeline::Window> windows;
    const auto pauseLength = std::chrono::microseconds (std::int64_t (Rig::options().pauseBlocks * 512 * 1.0e6 / 48000.0));
    for (std::size_t i = 0; i + 1 < driver.blocks.size(); ++i)
    {
        if (driver.blocks[i + 1].returned() - driver.blocks[i].began >= pauseLength - std::chrono::milliseconds (2))
        {
            ++gaps;
            // The forced stop's silence, then the rack's audio again.
            const auto from = driver.blocks[i + 1].start;
            Timeline::Window w { from, from + 3 * std::int64_t (lag) + 2 * 512 + 9600, "host stall" };
            // One the machine made near the end may leave no time for the
            // rack's audio to come back before the run ends.
            w.mustEnd = w.to + 24000 <= total;
            windows.push_back (w);
        }
    }
    // A PAUSE that reaches the server after its queue ran out leaves it
    // returning silence until the session sees that and re-centres the
    // buffers, a second and more later: longer than this run leaves after a
    // stall. Only a machine that held the session's threads makes one that
    // late (see AServerThatRanDryInAPauseIsBroughtBackOnTheTimeline).
    for (const auto& m : rig.simulator->recordedMessages (Id::AUDIO_CMD))
    {
        if (m.envelope->audio_cmd().cmd() != ClientAudio::msg_audio_cmd::PAUSE)
            continue;
        std::chrono::steady_clock::time_point lastReturn {};
        for (const auto& b : driver.blocks)
            if (b.began < m.time)
                lastReturn = b.returned();
        const auto late = std::chrono::duration_cast<std::chrono::milliseconds> (m.time - lastReturn).count();
        if (lastReturn != std::chrono::steady_clock::time_point {} && late > 150)
            MachineStall::note ("a PAUSE reached the server " + std::to_string (late) + " ms after the host's last block");
    }
    EXPECT_GE (pauses, stalls) << heard;
    EXPECT_LE (pauses, gaps) << heard << ": pauses that no gap between blocks explains";
    EXPECT_EQ (rig.log->countPrefix ("audio pause"), pauses);

    const auto check = checkRun (driver, rig.timelineAfterRun(), windows);
    EXPECT_TRUE (check.problems().empty()) << check.describe();
    EXPECT_GT (check.report().returnedSamples, std::int64_t (stalls) * 24000) << check.describe();
}

// The host stalls while the "Session" thread is busy, so its PAUSE reaches
// the server only after the server's queue has run dry: the server then
// owes silence it drops the arriving audio for, as fast as it plays, and
// would return silence for good. A second of that, and the session gives it
// zeros to repay its debt with; the rack's audio comes back on the lag.
TEST (SessionStream, AServerThatRanDryInAPauseIsBroughtBackOnTheTimeline)
{
    Rig rig;
    ASSERT_TRUE (rig.throughGain());
    ASSERT_TRUE (rig.connect());
    AudioDriver driver (*rig.processor, 2);
    const std::int64_t stallAt = 72000;
    std::promise<void> leave;
    auto leaveSignal = leave.get_future().share();
    bool stalled = false;
    driver.beforeBlock = [&] (std::int64_t t) {
        if (t < stallAt || stalled)
            return;
        stalled = true;
        rig.session().post ([leaveSignal] { leaveSignal.wait(); });
        std::this_thread::sleep_for (std::chrono::milliseconds (400));
        leave.set_value();
    };
    rig.run (driver, { 512 }, 6.0);
    ASSERT_TRUE (stalled);
    const auto stats = rig.simulator->audioStats();
    ASSERT_FALSE (stats.channels.empty());
    // A pause the machine made before the stall reaches the server in time
    // and leaves it nothing to run dry on: then this run shows nothing.
    if (stats.channels[0].silenceFilled <= 4800)
        GTEST_SKIP() << "the server's queue did not run out during the stall";

    const int lag = rig.session().getLatencySamples();
    const auto check = checkRun (driver, rig.timelineAfterRun(), { transitionWindow (stallAt, lag, "host stall") });
    EXPECT_TRUE (check.problems().empty()) << check.describe();
    EXPECT_GE (check.report().lastReturned, std::int64_t (driver.output[0].size()) - 24000) << check.describe();
    EXPECT_GE (rig.log->countPrefix ("play-out re-centred"), 1);
}

TEST (SessionStream, TheRoundTripIsMeasuredAtTheEmulatedDelay)
{
    const double oneWayMs = 40.0;
    Rig rig (48000.0, [&] (sim::Scenario& s) { s.networkDelayMs = oneWayMs; });
    ASSERT_TRUE (rig.connect());
    AudioDriver driver (*rig.processor, 2);
    rig.run (driver, { 512 }, 2.0);
    ASSERT_EQ (rig.log->countPrefix ("measured rtd: "), 1);
    int rtd = 0;
    for (const auto& line : rig.log->snapshot())
        if (line.rfind ("measured rtd: ", 0) == 0)
            rtd = std::stoi (line.substr (14));
    const double frameMs = 540.0 / 48.0;   // one lossless packet of the simulator
    // Both readings are taken by threads that a busy machine runs late; far
    // less than any mistake in what is measured (a block, a whole buffer).
    const int schedulingSlackMs = 15;
    EXPECT_GE (rtd, int (2 * oneWayMs) - 5);
    const int longest = int (2 * oneWayMs + frameMs) + schedulingSlackMs;
    // A round trip read long may be the machine's: the test runs again (see
    // MachineStall), and a mistake in what is measured is long every time.
    if (rtd > longest)
        MachineStall::note ("the round trip read " + std::to_string (rtd) + " ms against at most "
                            + std::to_string (longest) + " ms");
    EXPECT_LE (rtd, longest);
}


TEST (SessionStream, AResetBuildsTheLinkWithoutHoldingUpTheAudioThread)
{
    // A host thread resets over and over while blocks stream. The new
    // channels and delay line are built before the locks are taken, so a
    // block meets at most the swap, never the build (megabytes of rings).
    Rig rig;
    ASSERT_TRUE (rig.connect());
    AudioDriver driver (*rig.processor, 2);
    driver.start ({ 512 }, 48000.0, 48000 * 60);
    ASSERT_TRUE (pumpUntil ([&] { return driver.samplesDone() >= 24000; }, 10000));
    constexpr int resets = 20;
    std::atomic<int> done { 0 };
    std::thread host ([&] {
        for (int i = 0; i < resets; ++i)
        {
            rig.processor->reset();
            ++done;
        }
    });
    const bool finished = pumpUntil ([&] { return done.load() == resets; }, 30000);
    host.join();
    driver.stop();
    ASSERT_TRUE (finished);

    std::vector<double> spent;
    for (const auto& b : driver.blocks)
        spent.push_back (b.microseconds);
    std::sort (spent.begin(), spent.end());
    // The slowest blocks, one per reset at most, against a tenth of a block.
    const double slowest = spent.back();
    const double tenthOfABlock = 512.0 / 48000.0 * 1.0e6 / 10.0;
    const auto slow = std::count_if (spent.begin(), spent.end(), [&] (double us) { return us > tenthOfABlock; });
    EXPECT_LE (slow, 3) << "blocks held up by a reset; the slowest took " << slowest << " us";
}
