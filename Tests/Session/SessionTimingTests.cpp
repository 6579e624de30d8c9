// Streaming tests whose assertions hold only at full speed: the host's
// stall that the pause detection must see exactly once, and the measured
// round trip against the emulated network. Kept out of the sanitizer runs.
#include "SessionRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
    EXPECT_LE (rtd, int (2 * oneWayMs + frameMs) + schedulingSlackMs);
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
