// The rules that depend on the host application, with the host given to the
// session instead of identified: Cubase's skipped reset and its latency
// report from the audio thread, the link rebuild at playback start for the
// hosts that change their block size there, and the live upload's alignment.
#include "FakeFileStore.h"
#include "SessionRig.h"

#include <gtest/gtest.h>

#include <optional>

using namespace rkw;
using namespace rkw::test;
using Id = ClientAudio::msg_base;
using Host = juce::PluginHostType::HostType;

namespace
{
// Upper bound in milliseconds for a wait on the session's log, so that a reset that never comes
// fails the test instead of hanging it.
constexpr int stepTimeoutMs = 20000;

// The name becomes part of the generated test names, so it must be unique within a suite (or with
// the rate added) and hold only letters, digits and underscores.
struct HostCase
{
    const char* name;
    // Empty when the host is to be known by its path alone.
    std::optional<Host> type;
    const char* path;
};

struct Rig : SessionRig
{
    // Shared with the factory and the store it builds, so the test can read what the session did
    // with its upload.
    std::shared_ptr<FakeFileStore::State> store;

    // The base is initialised before the member, so options() still sees the pointer in `s`; only
    // afterwards is it moved into `store`.
    Rig (const HostCase& host, std::shared_ptr<FakeFileStore::State> s = std::make_shared<FakeFileStore::State>(),
         double sampleRate = 48000.0)
        : SessionRig (sampleRate, { { "delaySize", 2 }, { "format", 2 }, { "enableIdleTimeout", "no" } }, {}, options (host, s)),
          store (std::move (s))
    {
    }

    // Static because it runs while the base class is still to be constructed.
    static SessionOptions options (const HostCase& host, const std::shared_ptr<FakeFileStore::State>& store)
    {
        auto o = testOptions();
        o.hostType = host.type;
        o.hostPath = host.path;
        o.fileStoreFactory = FakeFileStore::factory (store);
        return o;
    }

    // One block by hand with the transport at `position`.
    void block (std::int64_t position, bool playing)
    {
        // The transport is set before the processor runs, so this block already sees the new
        // position and playing state.
        playHead.position = position;
        playHead.playing = playing;
        // Always 512 silent stereo frames; the positions and frame counts the tests expect follow
        // from this size.
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }
};

struct ResetCase
{
    HostCase host;
    // Also decides when a new delay shows in the reported latency: true means at the reset, false
    // means at the next connected block.
    bool hostResetResetsTheSession;
    double rate;
};

std::ostream& operator<< (std::ostream& os, const ResetCase& c)
{
    return os << c.host.name << "_" << int (c.rate);
}

// The latency of a delay at a rate, as the session reports it.
int latencyAt (double ms, double rate)
{
    // Multiplies before dividing, then truncates: 340 ms is 16320 samples at 48000 and 14994 at
    // 44100.
    return int (ms * rate / 1000.0);
}

class SessionHostReset : public ::testing::TestWithParam<ResetCase>
{
};
}

TEST_P (SessionHostReset, CubaseSkipsTheHostResetAndHearsOfTheLatencyFromTheAudioThread)
{
    const auto& c = GetParam();
    Rig rig (c.host, std::make_shared<FakeFileStore::State>(), c.rate);
    // Whatever the host, the latency is the rate's from the first prepare on,
    // not the one the processor was built with.
    EXPECT_EQ (rig.processor->getLatencySamples(), latencyAt (340.0, c.rate));
    // A baseline, so that only resets logged from here on are counted.
    const int resetsBefore = rig.log->countPrefix ("reset, delayMs: ");
    rig.processor->reset();
    // Shows that the host's call arrived, so an unchanged reset count means it was skipped.
    EXPECT_TRUE (rig.log->containsPrefix ("MainProcessor::reset"));
    EXPECT_EQ (rig.log->countPrefix ("reset, delayMs: "), resetsBefore + (c.hostResetResetsTheSession ? 1 : 0));
    // prepareToPlay resets the session for every host.
    rig.processor->prepareToPlay (c.rate, 512);
    // Counted from the same baseline: one for prepareToPlay, plus one where the host's own reset
    // went through.
    EXPECT_EQ (rig.log->countPrefix ("reset, delayMs: "), resetsBefore + (c.hostResetResetsTheSession ? 2 : 1));

    // A new delay while connected: Cubase learns the latency from the next
    // connected block, every other host from the reset itself.
    ASSERT_TRUE (rig.connect());
    // A connected block with the old delay leaves the latency at 340 ms, so a later change can
    // only come from the new setting.
    rig.block (0, false);
    EXPECT_EQ (rig.processor->getLatencySamples(), latencyAt (340.0, c.rate));
    rig.session().setDelaySize (3);
    ASSERT_TRUE (pumpUntil ([&] { return rig.log->containsPrefix ("reset, delayMs: 600"); }, stepTimeoutMs));
    // At 48000 the Cubase cases must still report 16320 samples here while the others already
    // report 28800; the block below brings Cubase to 28800 too.
    EXPECT_EQ (rig.processor->getLatencySamples(), latencyAt (c.hostResetResetsTheSession ? 600.0 : 340.0, c.rate));
    rig.block (512, false);
    EXPECT_EQ (rig.processor->getLatencySamples(), latencyAt (600.0, c.rate));
    rig.session().setDelaySize (2);
}

INSTANTIATE_TEST_SUITE_P (
    Hosts, SessionHostReset,
    ::testing::Values (ResetCase { { "cubase10", Host::SteinbergCubase10, "" }, false, 48000.0 },
                       ResetCase { { "cubase10", Host::SteinbergCubase10, "" }, false, 44100.0 },
                       ResetCase { { "cubase_generic", Host::SteinbergCubaseGeneric, "" }, false, 48000.0 },
                       ResetCase { { "cubase_generic", Host::SteinbergCubaseGeneric, "" }, false, 44100.0 },
                       ResetCase { { "nuendo", Host::SteinbergNuendoGeneric, "" }, true, 48000.0 },
                       ResetCase { { "nuendo", Host::SteinbergNuendoGeneric, "" }, true, 44100.0 },
                       ResetCase { { "unknown_host", Host::UnknownHost, "" }, true, 48000.0 }),
    [] (const ::testing::TestParamInfo<ResetCase>& info) {
        // The rate is part of the name because most hosts appear twice and test names may not
        // repeat.
        return std::string (info.param.host.name) + "_" + std::to_string (int (info.param.rate));
    });

namespace
{
struct RebuildCase
{
    HostCase host;
    bool rebuildsAtStart;
};

std::ostream& operator<< (std::ostream& os, const RebuildCase& c)
{
    return os << c.host.name;
}

class SessionHostRebuild : public ::testing::TestWithParam<RebuildCase>
{
};
}

TEST_P (SessionHostRebuild, BlockSizeHostsRebuildTheLinkAtPlaybackStartAndKeepTheTimeline)
{
    const auto& c = GetParam();
    Rig rig (c.host);
    ASSERT_TRUE (rig.throughGain());
    ASSERT_TRUE (rig.connect());
    AudioDriver driver (*rig.processor, 2);
    const std::int64_t startAt = 48000;
    // Moves the transport with the driver. 48000 is no multiple of 512, so counted from 0 in such
    // blocks the first playing position is 94 * 512 = 48128.
    driver.beforeBlock = [&] (std::int64_t t) {
        rig.playHead.position = t;
        rig.playHead.playing = t >= startAt;
    };
    rig.run (driver, { 512 }, 3.5);

    EXPECT_EQ (rig.log->containsPrefix ("Session::cakewalkReset() start"), c.rebuildsAtStart);
    // The link was armed again after the playback start only where the rule applies.
    const auto messages = rig.simulator->recordedMessages();
    // An ARM sent before the first START_PLAYBACK belongs to the connection and is not counted.
    // `started` stays true once set, and the id is tested before the audio command is read.
    int armsAfterStart = 0;
    bool started = false;
    for (const auto& m : messages)
    {
        started = started || m.id() == Id::START_PLAYBACK;
        armsAfterStart += started && m.id() == Id::AUDIO_CMD && m.envelope->audio_cmd().cmd() == ClientAudio::msg_audio_cmd::ARM ? 1 : 0;
    }
    EXPECT_EQ (armsAfterStart, c.rebuildsAtStart ? 1 : 0);
    // A rebuild must be complete by the end of the run, not merely begun.
    EXPECT_FALSE (rig.session().isLinkRebuildPending());

    // Hosts that do not rebuild get an empty list, so their run is checked without any transition
    // window.
    std::vector<Timeline::Window> windows;
    if (c.rebuildsAtStart)
        windows.push_back (transitionWindow (startAt, rig.session().getLatencySamples(), "rebuild at playback start"));
    const auto check = checkRun (driver, rig.timelineAfterRun(), windows);
    EXPECT_TRUE (check.problems().empty()) << check.describe();
}

// The first case has no type and is recognised by its path; the next two have only a type. The
// last has a path as well, which must not trigger a rebuild.
INSTANTIATE_TEST_SUITE_P (
    Hosts, SessionHostRebuild,
    ::testing::Values (RebuildCase { { "cakewalk_path", std::nullopt, "/opt/Cakewalk/Cakewalk.exe" }, true },
                       RebuildCase { { "pro_tools", Host::AvidProTools, "" }, true },
                       RebuildCase { { "wavelab", Host::SteinbergWavelabGeneric, "" }, true },
                       RebuildCase { { "unknown_host", Host::UnknownHost, "/usr/bin/daw" }, false }),
    [] (const ::testing::TestParamInfo<RebuildCase>& info) { return std::string (info.param.host.name); });

namespace
{
struct AlignCase
{
    HostCase host;
    // Transport positions of the last stopped block and the first playing one; the rule depends on
    // how they relate.
    std::int64_t stoppedAt, startedAt;
    std::int64_t start;
    // In frames. An unknown host that stops at 100000 and plays from 95000 starts at 100000 and
    // skips the 5000 between; Logic starts 16320 earlier with as much silence.
    int skip, silence;
};

std::ostream& operator<< (std::ostream& os, const AlignCase& c)
{
    return os << c.host.name;
}

class SessionUploadAlignment : public ::testing::TestWithParam<AlignCase>
{
};
}

TEST_P (SessionUploadAlignment, TheLiveUploadStartsWhereTheHostRuleSays)
{
    const auto& c = GetParam();
    Rig rig (c.host);
    ASSERT_TRUE (rig.connect());
    rig.session().startAudioStreamSend();
    // A plain pointer to an upload the session owns, valid only as long as the session keeps it.
    auto* upload = rig.store->lastUpload.load();
    ASSERT_NE (upload, nullptr);
    // The stopped block comes first to give the session a position to compare the playback start
    // with.
    rig.block (c.stoppedAt, false);
    rig.block (c.startedAt, true);
    EXPECT_EQ (upload->start.load(), c.start);
    EXPECT_EQ (upload->skip.load(), c.skip);
    EXPECT_EQ (upload->silence.load(), c.silence);
    // Both are in place before the start position tells the upload to begin.
    EXPECT_EQ (upload->skipAtStart.load(), c.skip);
    // Both recorded values begin at -1, so a start position that was never set fails even where 0
    // is expected.
    EXPECT_EQ (upload->silenceAtStart.load(), c.silence);
    rig.block (c.startedAt + 512, true);
    // Two playing blocks of 512; the stopped block adds nothing. The fake counts all frames it is
    // handed, whatever the skip.
    EXPECT_EQ (upload->frames.load(), 1024) << "the upload is fed while the host plays";
    // Comes last, since the session may let go of the upload once the send is finished.
    rig.session().finishAudioStreamSend();
}

// Delay setting 2 at 48 kHz: 16320 samples.
INSTANTIATE_TEST_SUITE_P (
    Hosts, SessionUploadAlignment,
    ::testing::Values (AlignCase { { "logic_lead_in", Host::AppleLogic, "" }, 0, 96000, 96000 - 16320, 0, 16320 },
                       AlignCase { { "logic_back_off", Host::AppleLogic, "" }, 100000, 95000, 95000 - 16320, 0, 16320 },
                       AlignCase { { "other_back_off", Host::UnknownHost, "" }, 100000, 95000, 100000, 5000, 0 },
                       AlignCase { { "other_jump_back", Host::UnknownHost, "" }, 120000, 96000, 96000, 0, 0 },
                       AlignCase { { "other_jump_ahead", Host::UnknownHost, "" }, 0, 96000, 96000, 0, 0 }),
    [] (const ::testing::TestParamInfo<AlignCase>& info) { return std::string (info.param.host.name); });
