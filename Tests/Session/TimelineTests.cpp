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
const double lsb24 = std::ldexp (1.0, -23);

double correlationAtLag (const std::vector<float>& in, const std::vector<float>& out, int lag, std::size_t from)
{
    double xy = 0.0, xx = 0.0, yy = 0.0;
    for (std::size_t t = std::max<std::size_t> (from, std::size_t (lag)); t < std::min (in.size(), out.size()); ++t)
    {
        const double x = in[t - std::size_t (lag)], y = out[t];
        xy += x * y;
        xx += x * x;
        yy += y * y;
    }
    return xx > 0.0 && yy > 0.0 ? xy / std::sqrt (xx * yy) : 0.0;
}

// The gain that maps the input `lag` samples earlier onto the output, by least
// squares from `from` on: the rack's x2 unit gives 2, the dry path 1, whatever
// a lossy codec does to single samples.
double gainAtLag (const std::vector<float>& in, const std::vector<float>& out, int lag, std::size_t from)
{
    double xy = 0.0, xx = 0.0;
    for (std::size_t t = std::max<std::size_t> (from, std::size_t (lag)); t < std::min (in.size(), out.size()); ++t)
    {
        const double x = in[t - std::size_t (lag)], y = out[t];
        xy += x * y;
        xx += x * x;
    }
    return xx > 0.0 ? xy / xx : 0.0;
}

struct Rig : SessionRig
{
    Rig (double rate, int format) : SessionRig (rate, { { "delaySize", 2 }, { "format", format } }, {}, testOptions()) {}
};

struct StreamCase
{
    const char* name;
    double rate;
    int format;
    std::vector<int> blocks;
    double tolerance;   // of the returned audio against twice the input
    int edgeSamples;
};

std::ostream& operator<< (std::ostream& os, const StreamCase& c)
{
    return os << c.name;
}

class SessionTimeline : public ::testing::TestWithParam<StreamCase>
{
};
}

TEST_P (SessionTimeline, ReturnedAudioKeepsTheReportedLagSampleBySample)
{
    const auto& c = GetParam();
    Rig rig (c.rate, c.format);
    ASSERT_TRUE (rig.throughGain());
    ASSERT_TRUE (rig.connect());

    AudioDriver driver (*rig.processor, 2);
    // Two seconds of the rack's audio, however long the stream takes to come.
    ASSERT_GE (rig.startStreaming (driver, c.blocks, c.rate), 0) << "the stream never returned";
    ASSERT_TRUE (rig.runUntilTheStreamReturns (driver, 2.0)) << "the stream did not run on";

    const int lag = rig.session().getLatencySamples();
    EXPECT_EQ (lag, int (340.0 * c.rate / 1000.0));
    EXPECT_EQ (rig.processor->getLatencySamples(), lag);
    EXPECT_EQ (rig.session().getBufferState(), Session::CLIENT_PLAYING);
    EXPECT_GT (rig.simulator->audioStats().processed, 0) << "no audio went through the rack";

    const auto check = checkRun (driver, rig.timelineAfterRun (c.edgeSamples, c.tolerance));
    EXPECT_TRUE (check.problems().empty()) << check.describe();
    EXPECT_GT (check.report().returnedSamples, std::int64_t (c.rate)) << check.describe();
    if (c.format >= 9)
    {
        // The compressed link: the same lag within the codec's error, and
        // through the rack's x2 unit, not the dry path's x1 (which a
        // sample's tolerance near the signal's own size would let through).
        for (int ch = 0; ch < 2; ++ch)
        {
            std::vector<float> twice (driver.input[std::size_t (ch)]);
            for (auto& x : twice)
                x *= 2.0f;
            const auto from = driver.output[0].size() / 2;
            EXPECT_GT (correlationAtLag (twice, driver.output[std::size_t (ch)], lag, from), 0.99);
            EXPECT_NEAR (gainAtLag (driver.input[std::size_t (ch)], driver.output[std::size_t (ch)], lag, from), 2.0, 0.1);
        }
    }
    for (std::size_t t = 0; t < std::size_t (lag); ++t)
        ASSERT_EQ (driver.output[0][t], 0.0f) << "sample " << t << " before the delay has passed";
}

INSTANTIATE_TEST_SUITE_P (
    Streams, SessionTimeline,
    ::testing::Values (
        StreamCase { "flac_44100_blocks512", 44100.0, 1, { 512 }, lsb24 / 2, 0 },
        StreamCase { "flac_48000_blocks64", 48000.0, 2, { 64 }, lsb24 / 2, 0 },
        StreamCase { "flac_44100_irregular", 44100.0, 1, { 37, 512, 128, 300, 1, 64, 511, 200 }, lsb24 / 2, 0 },
        StreamCase { "flac_48000_blocks512", 48000.0, 2, { 512 }, lsb24 / 2, 0 },
        StreamCase { "flac_44100_resampled", 44100.0, 2, { 512 }, 4.0e-2, 120 },
        StreamCase { "flac_44100_resampled_irregular", 44100.0, 2, { 100, 512, 37, 256 }, 4.0e-2, 120 },
        StreamCase { "opus_48000", 48000.0, 9, { 512 }, 0.2, 960 }),
    [] (const ::testing::TestParamInfo<StreamCase>& info) { return std::string (info.param.name); });

// Not connected, the dry input is the whole timeline: checked with gain 1.
TEST (SessionTimelineNotConnected, OutputIsTheInputDelayedByTheReportedLatency)
{
    Rig rig (48000.0, 2);
    AudioDriver driver (*rig.processor, 2);
    driver.realTime = false;
    rig.run (driver, { 64, 512, 33 }, 1.0);
    EXPECT_EQ (rig.session().getLatencySamples(), 16320);
    auto settings = rig.timelineAfterRun();
    settings.gain = 1.0f;
    settings.startWindow = 16320;
    const auto check = checkRun (driver, settings);
    EXPECT_TRUE (check.problems().empty()) << check.describe();
    EXPECT_EQ (check.report().firstReturned, 16320) << check.describe();
}

TEST (SessionTimelineNotConnected, AfterTheStopWindowTheOutputIsDelayedAgain)
{
    // While not connected, a stop silences 3 x delay; afterwards the input
    // must come out delayed again, not undelayed.
    Rig rig (48000.0, 2);
    rig.playHead.playing = true;
    AudioDriver driver (*rig.processor, 2);
    driver.realTime = true;
    const std::int64_t stopAt = 24000;
    driver.beforeBlock = [&] (std::int64_t t) {
        rig.playHead.position = t;
        rig.playHead.playing = t < stopAt;
    };
    rig.run (driver, { 512 }, 2.5);
    auto settings = rig.timelineAfterRun();
    settings.gain = 1.0f;
    // The window is timed by the wall clock: a fifth of a second of slack.
    const std::int64_t window = 3 * 16320 + 16320 + 9600;
    const auto check = checkRun (driver, settings, { { stopAt, stopAt + window, "stop" } });
    EXPECT_TRUE (check.problems().empty()) << check.describe();
}

TEST (SessionTimelineConnected, TransportStartAndStopKeepTheLagAndReachTheServerInOrder)
{
    Rig rig (48000.0, 2);
    ASSERT_TRUE (rig.throughGain());
    ASSERT_TRUE (rig.connect());
    AudioDriver driver (*rig.processor, 2);
    // The transport plays from the stream's return for two seconds.
    std::atomic<std::int64_t> playFrom { std::numeric_limits<std::int64_t>::max() };
    driver.beforeBlock = [&] (std::int64_t t) {
        rig.playHead.position = t;
        rig.playHead.playing = t >= playFrom.load() && t < playFrom.load() + 96000;
    };
    const auto streaming = rig.startStreaming (driver, { 512 });
    ASSERT_GE (streaming, 0) << "the stream never returned";
    playFrom = streaming;
    const std::int64_t stopAt = streaming + 96000;
    ASSERT_TRUE (rig.finishAfter (driver, stopAt + 3 * rig.session().getLatencySamples() + 24000, 1.0))
        << "the stream did not return after the stop";

    const int lag = rig.session().getLatencySamples();
    const auto check = checkRun (driver, rig.timelineAfterRun(), { { stopAt, stopAt + 3 * lag + 2 * 512 + 9600, "stop" } });
    EXPECT_TRUE (check.problems().empty()) << check.describe();

    std::vector<int> order;
    for (const auto& m : rig.simulator->recordedMessages())
        if (m.id() == Id::AUDIO_CMD || m.id() == Id::START_PLAYBACK || m.id() == Id::STOP_PLAYBACK
            || m.id() == Id::CLIENT_INFO || m.id() == Id::SET_CODEC || m.id() == Id::PLAYBACK_STATUS)
            order.push_back (m.id() == Id::AUDIO_CMD ? 100 + int (m.envelope->audio_cmd().cmd()) : m.id());
    auto position = [&] (int id) { return std::find (order.begin(), order.end(), id) - order.begin(); };
    const int arm = 100 + ClientAudio::msg_audio_cmd::ARM, go = 100 + ClientAudio::msg_audio_cmd::GO;
    const auto lastArm = std::find (order.rbegin(), order.rend(), arm).base() - order.begin() - 1;
    ASSERT_GE (lastArm, 0);
    ASSERT_LT (std::size_t (lastArm + 2), order.size());
    EXPECT_EQ (order[std::size_t (lastArm + 1)], Id::CLIENT_INFO);
    EXPECT_EQ (order[std::size_t (lastArm + 2)], Id::SET_CODEC);
    EXPECT_LT (lastArm, position (go));
    EXPECT_LT (position (go), position (Id::START_PLAYBACK));
    EXPECT_LT (position (Id::START_PLAYBACK), position (Id::STOP_PLAYBACK));
    EXPECT_EQ (rig.simulator->recordedMessages (Id::START_PLAYBACK).size(), 1u);
    EXPECT_EQ (rig.simulator->recordedMessages (Id::STOP_PLAYBACK).size(), 1u);
    const auto statuses = rig.simulator->recordedMessages (Id::PLAYBACK_STATUS);
    ASSERT_GE (statuses.size(), 3u);
    EXPECT_TRUE (statuses[statuses.size() - 2].envelope->playback_status().playing());
    EXPECT_FALSE (statuses.back().envelope->playback_status().playing());
}

// The rack takes longer than the local lead covers: its first audio comes
// after the lead has played out, and the silence owed for it could never be
// repaid, since returned audio arrives exactly as fast as it is played. The
// session re-centres the buffers without a transport stop, and the rack's
// audio plays again, exactly on the reported lag.
TEST (SessionTimelineConnected, AStreamThatStartsLaterThanItsLeadPlaysAgainOnItsTimeline)
{
    SessionRig rig (48000.0, { { "delaySize", 3 }, { "format", 2 }, { "enableIdleTimeout", "no" } },
                    [] (sim::Scenario& s) { s.processingDelayMs = 400.0; }, testOptions());
    ASSERT_TRUE (rig.throughGain());
    ASSERT_TRUE (rig.connect());
    AudioDriver driver (*rig.processor, 2);
    // Until the re-centring, then on until its audio has played a while:
    // on a loaded machine either may come seconds later than here.
    driver.start ({ 512 }, 48000.0, std::int64_t (60.0 * 48000.0));
    ASSERT_TRUE (pumpUntil ([&] { return rig.log->countPrefix ("play-out re-centred") >= 1; }, failAfterMs))
        << "the buffers were never re-centred";
    ASSERT_TRUE (rig.runUntilTheStreamReturns (driver, 2.5)) << "the stream did not run on";

    const int lag = rig.session().getLatencySamples();
    ASSERT_EQ (lag, 28800);
    const auto check = checkRun (driver, rig.timelineAfterRun());
    EXPECT_TRUE (check.problems().empty()) << check.describe();
    // Well over a second of the rack's audio before the run ends.
    EXPECT_GT (check.report().returnedSamples, std::int64_t (48000)) << check.describe();
    EXPECT_GE (check.report().lastReturned, std::int64_t (driver.output[0].size()) - 48000) << check.describe();
    EXPECT_GE (rig.log->countPrefix ("play-out re-centred"), 1);
    EXPECT_FALSE (rig.simulator->recordedMessages (Id::MODIFY_QUEUE_SIZE).empty());
    // No transport stop did it.
    EXPECT_TRUE (rig.simulator->recordedMessages (Id::STOP_PLAYBACK).empty());
}
