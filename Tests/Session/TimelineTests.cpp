#include "SessionRig.h"

#include <gtest/gtest.h>

#include <cmath>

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

struct Rig : SessionRig
{
    Rig (double rate, int format) : SessionRig (rate, { { "delaySize", 2 }, { "format", format } }, {}, testOptions()) {}

    // Puts the simulator's gain unit into the rack and sets it before the stream is armed.
    bool setGain (float dB)
    {
        auto r = rack();
        r.appendChild (session().createRackPosition (1, 1), nullptr);
        r.appendChild (session().createRackPosition (200, 200), nullptr);
        session().sendConfiguration();
        if (! pumpUntil ([&] { return simulator->rackRows().size() == 1; }, 3000))
            return false;
        session().sendControl (1, 0, dB);
        return pumpUntil ([&] { return simulator->unitControl (1, 0) == dB; }, 3000);
    }
};

struct StreamCase
{
    const char* name;
    double rate;
    int format;
    std::vector<int> blocks;
    float gainDb;
    double returnedTolerance;
    int edgeSamples;
    double minSnrDb;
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
    ASSERT_TRUE (rig.connect());
    if (c.gainDb != 0.0f)
    {
        ASSERT_TRUE (rig.setGain (c.gainDb));
    }

    AudioDriver driver (*rig.processor, 2);
    rig.run (driver, c.blocks, 2.5, c.rate);

    const int lag = rig.session().getLatencySamples();
    EXPECT_EQ (lag, int (340.0 * c.rate / 1000.0));
    EXPECT_EQ (rig.processor->getLatencySamples(), lag);
    EXPECT_EQ (rig.session().getBufferState(), Session::CLIENT_PLAYING);
    EXPECT_GT (rig.simulator->audioStats().processed, 0) << "no audio went through the rack";

    const float gain = c.gainDb != 0.0f ? std::pow (10.0f, c.gainDb / 20.0f) : 1.0f;
    for (int ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE ("channel " + std::to_string (ch));
        const auto& in = driver.input[std::size_t (ch)];
        const auto& out = driver.output[std::size_t (ch)];
        if (c.format >= 9)
        {
            // The compressed link: the same lag within the codec's error.
            EXPECT_GT (correlationAtLag (in, out, lag, out.size() / 2), 0.99);
            continue;
        }
        const auto report = checkTimeline (in, out, lag, gain, lsb24 / 2, c.returnedTolerance, c.edgeSamples);
        EXPECT_EQ (report.wrongSamples, 0) << report.describe();
        EXPECT_GE (report.snrDb, c.minSnrDb) << report.describe();
        if (c.gainDb != 0.0f)
        {
            ASSERT_GE (report.firstReturned, lag) << report.describe();
            EXPECT_GT (report.returnedSamples, std::int64_t (c.rate)) << report.describe();
        }
        for (std::size_t t = 0; t < std::size_t (lag); ++t)
            ASSERT_EQ (out[t], 0.0f) << "sample " << t << " before the delay has passed";
    }
}

INSTANTIATE_TEST_SUITE_P (
    Streams, SessionTimeline,
    ::testing::Values (
        StreamCase { "flac_44100_blocks512", 44100.0, 1, { 512 }, 0.0f, lsb24, 0, 0.0 },
        StreamCase { "flac_48000_blocks64", 48000.0, 2, { 64 }, 0.0f, lsb24, 0, 0.0 },
        StreamCase { "flac_44100_irregular", 44100.0, 1, { 37, 512, 128, 300, 1, 64, 511, 200 }, 0.0f, lsb24, 0, 0.0 },
        StreamCase { "flac_48000_gain_x2", 48000.0, 2, { 512 }, 6.0206f, lsb24, 0, 0.0 },
        StreamCase { "flac_44100_resampled", 44100.0, 2, { 512 }, 0.0f, 2.0e-3, 120, 80.0 },
        StreamCase { "flac_44100_resampled_irregular", 44100.0, 2, { 100, 512, 37, 256 }, 0.0f, 2.0e-3, 120, 80.0 },
        StreamCase { "opus_48000", 48000.0, 9, { 512 }, 0.0f, 1.0, 0, 0.0 }),
    [] (const ::testing::TestParamInfo<StreamCase>& info) { return std::string (info.param.name); });

TEST (SessionTimelineNotConnected, OutputIsTheInputDelayedByTheReportedLatency)
{
    Rig rig (48000.0, 2);
    AudioDriver driver (*rig.processor, 2);
    driver.realTime = false;
    rig.run (driver, { 64, 512, 33 }, 1.0);
    EXPECT_EQ (rig.session().getLatencySamples(), 16320);
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto report = checkTimeline (driver.input[std::size_t (ch)], driver.output[std::size_t (ch)], 16320, 1.0f, 0.0, 0.0);
        EXPECT_EQ (report.wrongSamples, 0) << report.describe();
        EXPECT_EQ (report.silentAfterReturn, 0);
    }
}

TEST (SessionTimelineNotConnected, AfterTheStopWindowTheOutputIsDelayedAgain)
{
    // While not connected, a stop silences 3 x delay; afterwards the input
    // must come out delayed again, not undelayed.
    Rig rig (48000.0, 2);
    rig.playHead.playing = true;
    AudioDriver driver (*rig.processor, 2);
    driver.realTime = true;
    std::int64_t stopAt = 24000;
    driver.beforeBlock = [&] (std::int64_t t) {
        rig.playHead.position = t;
        rig.playHead.playing = t < stopAt;
    };
    rig.run (driver, { 512 }, 2.0);
    const auto& in = driver.input[0];
    const auto& out = driver.output[0];
    const auto report = checkTimeline (in, out, 16320, 1.0f, 0.0, 0.0);
    EXPECT_EQ (report.wrongSamples, 0) << report.describe();
    // The window (1020 ms) ends well before the run does; delayed audio follows it.
    const std::size_t tail = out.size() - 4800;
    int nonzero = 0;
    for (std::size_t t = tail; t < out.size(); ++t)
        nonzero += out[t] != 0.0f ? 1 : 0;
    EXPECT_GT (nonzero, 4000);
}

TEST (SessionTimelineConnected, TransportStartAndStopKeepTheLagAndReachTheServerInOrder)
{
    Rig rig (48000.0, 2);
    ASSERT_TRUE (rig.connect());
    AudioDriver driver (*rig.processor, 2);
    const std::int64_t startAt = 48000 * 1, stopAt = 48000 * 3;
    driver.beforeBlock = [&] (std::int64_t t) {
        rig.playHead.position = t;
        rig.playHead.playing = t >= startAt && t < stopAt;
    };
    rig.run (driver, { 512 }, 4.0);

    const int lag = rig.session().getLatencySamples();
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto report = checkTimeline (driver.input[std::size_t (ch)], driver.output[std::size_t (ch)], lag, 1.0f,
                                           lsb24 / 2, lsb24);
        EXPECT_EQ (report.wrongSamples, 0) << report.describe();
    }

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
