/*
 * Runs a session against a simulated rack on loopback and checks both what a host would hear and
 * what the rack is sent. The stream tests connect a Rig, let an AudioDriver run the audio on its
 * own thread and cause an event from its beforeBlock hook at a chosen sample, then hold the
 * recorded output against the input, one latency later. The other tests call the session or make
 * the simulator send something, then read the simulator's records, the log or the rack tree. State
 * shared with the hook is atomic, because it runs on the audio thread. Waits that depend on posted
 * callbacks pump the message loop, since nothing else runs it during a test.
 */
#include "FakeFileStore.h"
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

// Counts the session's action messages.
class Messages : public juce::ActionListener
{
public:
    // Registers for its own lifetime, so an instance has to be declared after the Rig it listens
    // to: locals go in reverse order, and the destructor still needs the broadcaster. Action
    // messages are delivered through the message loop, so a count moves only while a test pumps.
    explicit Messages (juce::ActionBroadcaster& b) : broadcaster (b) { broadcaster.addActionListener (this); }
    ~Messages() override { broadcaster.removeActionListener (this); }
    void actionListenerCallback (const juce::String& m) override { received.add (m); }
    int count (const juce::String& m) const
    {
        int n = 0;
        for (const auto& r : received)
            n += r == m ? 1 : 0;
        return n;
    }
    juce::StringArray received;

private:
    juce::ActionBroadcaster& broadcaster;
};

// Keeps the fake file store alive past the session that writes to it.
struct FileStoreHolder
{
    std::shared_ptr<FakeFileStore::State> store = std::make_shared<FakeFileStore::State>();
};

// The factory is set before the test's own changes, so a tune function sees it and may replace it.
// An empty tune is skipped, as calling an empty std::function throws.
SessionOptions withFileStore (const std::shared_ptr<FakeFileStore::State>& store,
                              const std::function<void (SessionOptions&)>& tune)
{
    auto options = testOptions();
    options.fileStoreFactory = FakeFileStore::factory (store);
    if (tune)
        tune (options);
    return options;
}

// The order of the bases matters. The holder is built first, so that store exists when it is
// passed to SessionRig's constructor, and it is destroyed last.
struct Rig : FileStoreHolder, SessionRig
{
    explicit Rig (double rate = 48000.0, const std::function<void (sim::Scenario&)>& change = {},
                  const std::function<void (SessionOptions&)>& tune = {})
        : SessionRig (rate, { { "delaySize", 2 }, { "format", 2 }, { "enableIdleTimeout", "no" } }, change,
                      withFileStore (store, tune))
    {
    }

    // Counts what the simulator has recorded under this id since its records were last cleared, so
    // a test that wants only new messages clears them first.
    std::size_t received (int id) const { return simulator->recordedMessages (id).size(); }
};

// The windows given here are added to those checkRun derives from the recorded blocks, so a test
// names only the disturbance it caused. Call it once the driver has stopped: the recordings are
// plain vectors that the audio thread appends to.
void expectTimeline (const Rig& rig, const AudioDriver& driver, const std::vector<Timeline::Window>& windows = {})
{
    const auto check = checkRun (driver, rig.timelineAfterRun(), windows);
    EXPECT_TRUE (check.problems().empty()) << check.describe();
}
}

TEST (SessionStream, ATransferThatStartsAndEndsKeepsTheTimeline)
{
    Rig rig;
    ASSERT_TRUE (rig.throughGain());
    ASSERT_TRUE (rig.connect());
    AudioDriver driver (*rig.processor, 2);
    // Half a second into the stream, for half a second.
    std::atomic<std::int64_t> from { std::numeric_limits<std::int64_t>::max() };
    // Evaluated before every block, so the store turns busy at the first block that starts at or
    // after `from`. While `from` still holds the maximum, the first comparison fails and the sum,
    // which would overflow, is never evaluated.
    driver.beforeBlock = [&] (std::int64_t t) { rig.store->uploads = t >= from.load() && t < from.load() + 24000; };
    const auto streaming = rig.startStreaming (driver, { 512 });
    ASSERT_GE (streaming, 0) << "the stream never returned";
    // Half a second ahead of the return, which leaves this thread time to publish the value before
    // the audio thread gets there.
    from = streaming + 24000;
    const std::int64_t to = from + 24000;
    ASSERT_TRUE (rig.finishAfter (driver, to, 1.0)) << "the stream did not return after the transfer";
    // The transfer holds the stream on the dry path; the link is rebuilt after it.
    const int lag = rig.session().getLatencySamples();
    // With a lag of 16320 samples the second window runs for 2 x 16320 + 4 x 512 = 34688 samples
    // from the end of the transfer, about 0.72 s.
    expectTimeline (rig, driver, { { from, to, "transfer" }, transitionWindow (to, lag, "rebuild after the transfer") });
    EXPECT_EQ (rig.session().getBufferState(), Session::CLIENT_PLAYING);
    // The link was armed again after the transfer.
    EXPECT_GE (rig.simulator->recordedMessages (Id::AUDIO_CMD).size(), 4u);
}

TEST (SessionStream, AConnectionLostMidStreamKeepsTheTimeline)
{
    Rig rig;
    ASSERT_TRUE (rig.throughGain());
    ASSERT_TRUE (rig.connect());
    AudioDriver driver (*rig.processor, 2);
    std::atomic<bool> closed { false };
    const std::int64_t closeAt = 60000;
    driver.beforeBlock = [&] (std::int64_t t) {
        // Compared with >= because no block need start exactly at closeAt: in steps of 256 the
        // first one past 60000 starts at 60160. The exchange makes the close happen once, although
        // the condition holds for every later block.
        if (t >= closeAt && ! closed.exchange (true))
            rig.simulator->closeConnection();
    };
    // The run follows the session: once it has dealt with the loss, the
    // reset's lag and a second more (the length given only bounds a failure).
    driver.start ({ 256 }, 48000.0, 48000 * 30);
    ASSERT_TRUE (pumpUntil ([&] { return rig.log->countPrefix ("connection lost complete") == 1; }, failAfterMs));
    // The target is taken from where the driver is now, after the loss was handled, so the lag and
    // the full second both lie behind the reset however long the handling took.
    ASSERT_TRUE (rig.reach (driver, driver.samplesDone() + rig.session().getLatencySamples() + 48000));
    driver.stop();
    EXPECT_EQ (rig.session().getConnectionState(), 0);
    // From the loss on, the dry input delayed (a silent lag after the reset
    // that the loss runs), to the end of the run.
    Timeline::Window lost { closeAt, std::int64_t (driver.output[0].size()), "connection lost" };
    // A window is otherwise expected to be followed by returned audio, which a closed link can't
    // give.
    lost.mustEnd = false;
    const auto check = checkRun (driver, rig.timelineAfterRun(), { lost });
    EXPECT_TRUE (check.problems().empty()) << check.describe();
    // Dry samples are counted per channel, so the second of audio after the reset's lag accounts
    // for 48000 on each of the two channels.
    EXPECT_GT (check.report().drySamples, 2 * 48000) << check.describe();
    // Delayed dry input follows the loss.
    int dry = 0;
    // Compares the last tenth of a second of the first channel for exact equality, independently
    // of the checker. The subtraction can't go below zero: the run is longer than the 60000
    // samples before the close, far more than 4800 plus the lag.
    for (std::size_t t = driver.output[0].size() - 4800; t < driver.output[0].size(); ++t)
        dry += driver.output[0][t] == driver.input[0][t - std::size_t (rig.session().getLatencySamples())] ? 1 : 0;
    EXPECT_EQ (dry, 4800);
}

TEST (SessionStream, BypassedBlocksGiveTheDelayedInputWhileConnected)
{
    // Through the rack's x2 unit, so that the rack's audio and the dry input
    // differ, and on until the stream behind the bypass has returned audio
    // for a second: bypassed blocks give the dry input exactly the lag late
    // all the same, never silence, never the rack's audio.
    Rig rig;
    ASSERT_TRUE (rig.throughGain());
    ASSERT_TRUE (rig.connect());
    AudioDriver driver (*rig.processor, 2);
    // A plain bool that the audio thread reads, so it has to be set before start creates that
    // thread.
    driver.bypassed = true;
    driver.start ({ 512 }, 48000.0, 48000 * 30);
    ASSERT_TRUE (rig.runUntilTheStreamReturns (driver, 1.0)) << "the stream behind the bypass never returned";
    const int lag = rig.session().getLatencySamples();
    // 340 ms at 48 kHz. The sample counts below rest on this lag.
    ASSERT_EQ (lag, 16320);

    // The checker is set up by hand because checkRun would also allow windows for the session's
    // own reflows and rebuilds. Behind a bypass these must not be heard, so only the first lag,
    // before any delayed input exists, is left to the start window.
    auto settings = rig.timeline();
    settings.channels = 2;
    settings.startWindow = lag;
    Timeline checker ([&driver] (std::int64_t t, int c) {
        const auto& in = driver.input[std::size_t (c)];
        // Times outside the recording read as silence, which covers the first lag of the output,
        // where t minus the lag is negative.
        return t >= 0 && t < std::int64_t (in.size()) ? in[std::size_t (t)] : 0.0f;
    }, settings);
    const auto total = std::int64_t (driver.output[0].size());
    checker.allowWindow ({ lag, total, "bypass", false, false });
    for (const auto& b : driver.blocks)
    {
        // The driver records a block before it appends that block's output, so a block whose
        // samples are not all there must not be read.
        if (b.start + b.n > total)
            break;
        const float* channels[] = { driver.output[0].data() + b.start, driver.output[1].data() + b.start };
        // The underflow flag is passed as false, not as b.underflow: what the stream behind the
        // bypass went through must not count for or against these blocks.
        checker.checkBlock (channels, 2, b.start, b.n, false);
    }
    const auto& report = checker.report();
    EXPECT_EQ (report.returnedSamples, 0) << "the rack's audio in a bypassed block: " << checker.describe();
    EXPECT_EQ (report.wrongSamples, 0) << checker.describe();
    EXPECT_EQ (report.silentUnexplained, 0) << checker.describe();
    // Accounts for every sample: from the lag to the end, on both channels, each one has to be the
    // delayed input. A single sample of any other kind makes the sum fall short.
    EXPECT_EQ (report.drySamples, 2 * (total - lag)) << checker.describe();
}

TEST (SessionStream, ABalancingStopMovesTheBuffersWithoutChangingTheLag)
{
    Rig rig;
    ASSERT_TRUE (rig.throughGain());
    ASSERT_TRUE (rig.connect());
    AudioDriver driver (*rig.processor, 2);
    // The transport plays from the stream's return for two and a half seconds.
    std::atomic<std::int64_t> startAt { std::numeric_limits<std::int64_t>::max() };
    // The position moves with every block, playing or not, so that the transport stays in step
    // with the samples. As long as startAt holds the maximum, the first comparison keeps the sum
    // from being evaluated.
    driver.beforeBlock = [&] (std::int64_t t) {
        rig.playHead.position = t;
        rig.playHead.playing = t >= startAt.load() && t < startAt.load() + 120000;
    };
    const auto streaming = rig.startStreaming (driver, { 512 });
    ASSERT_GE (streaming, 0) << "the stream never returned";
    // The driver may have passed this sample already, in which case playing begins with its next
    // block. The stop doesn't shift with it: it stays at streaming + 120000, the value stopAt
    // holds.
    startAt = streaming;
    const std::int64_t stopAt = streaming + 120000;
    ASSERT_TRUE (rig.reach (driver, stopAt));
    ASSERT_TRUE (rig.simulator->waitForReceived (Id::MODIFY_QUEUE_SIZE, 2, failAfterMs));
    // Well past the stop's silent window (3 x the delay).
    ASSERT_TRUE (rig.finishAfter (driver, stopAt + 3 * rig.session().getLatencySamples() + 24000, 1.0));
    EXPECT_TRUE (rig.log->containsPrefix ("filtered rtd: "));
    // The wait above is satisfied by two messages; the exact count after the run also rules out a
    // third.
    EXPECT_EQ (rig.received (Id::MODIFY_QUEUE_SIZE), 2u);
    // The silence window of the stop is timed by the wall clock: slack of a fifth of a second.
    const int lag = rig.session().getLatencySamples();
    // For a lag of 16320 the window is 48960 + 2048 + 9600 = 60608 samples, about 1.26 s from the
    // stop.
    expectTimeline (rig, driver, { { stopAt, stopAt + 3 * lag + 4 * 512 + 9600, "stop" } });
}

TEST (SessionRequests, TheQueueGateDropsWhatABusyStoreWouldDelay)
{
    struct Case
    {
        const char* name;
        std::function<void (FakeFileStore::State&, bool)> busy;
    };
    const Case cases[] = {
        { "bounce", [] (FakeFileStore::State& s, bool b) { s.bouncing = b; } },
        { "upload", [] (FakeFileStore::State& s, bool b) { s.uploads = b; } },
        { "download", [] (FakeFileStore::State& s, bool b) { s.downloads = b; } },
    };
    Rig rig;
    ASSERT_TRUE (rig.connect());
    // The session's opening messages have to be in before the records are cleared, or late ones
    // would be counted against the first case.
    ASSERT_TRUE (rig.waitForOpeningMessages());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        rig.simulator->clearRecords();
        c.busy (*rig.store, true);
        rig.session().sendControl (1, 0, 1.0);
        EXPECT_FALSE (rig.session().sendMidi (1, "\xF0", 1)) << "a refused message is reported";
        rig.session().sendPlaybackStatus (true);
        // Expected to pass the gate even while the store is busy. Its arrival shows that the
        // requests before it have been dealt with, so the store is not released while one of them
        // could still be judged.
        rig.session().sendCancelBounce();
        ASSERT_TRUE (rig.simulator->waitForReceived (Id::CANCEL_BOUNCE, 1, failAfterMs));
        c.busy (*rig.store, false);
        // One queue in order: whatever had been queued above arrives before it.
        rig.session().sendControl (1, 0, 2.0);
        ASSERT_TRUE (rig.simulator->waitForReceived (Id::SET_CONTROL, 1, failAfterMs));
        EXPECT_EQ (rig.received (Id::SET_CONTROL), 1u);
        // The value tells the two controls apart: 2.0 was sent after the release, while 1.0 would
        // mean that the first one had been held back and delivered late.
        EXPECT_EQ (rig.simulator->recordedMessages (Id::SET_CONTROL).front().envelope->set_control().value(), 2.0f);
        EXPECT_EQ (rig.received (Id::MIDI_CMD), 0u);
        EXPECT_EQ (rig.received (Id::PLAYBACK_STATUS), 0u);
    }
}

TEST (SessionRequests, SendersFillTheirMessages)
{
    Rig rig;
    rig.session().sendControl (1, 0, 3.0);   // not connected: nothing, no idle restart
    EXPECT_FALSE (rig.session().sendMidi (1, "\xF0", 1));
    // The value while nothing is connected, 86400 s or a full day. The last check of this test
    // compares it with the countdown once requests have been sent.
    EXPECT_EQ (rig.session().secondsUntilIdleRemoval(), 86400);
    ASSERT_TRUE (rig.connect());

    auto rack = rig.rack();
    auto position = rig.session().createRackPosition (1, 1);
    position.setProperty ("gain_left", -6, nullptr);
    position.setProperty ("mix", 0.5, nullptr);
    rack.appendChild (position, nullptr);
    auto second = rig.session().createRackPosition (2, 2);
    // A unit switched out keeps its row; the link message for it is checked below for a mix of 0.
    second.setProperty ("in", false, nullptr);
    rack.appendChild (second, nullptr);
    rack.appendChild (rig.session().createRackPosition (200, 200), nullptr);
    EXPECT_EQ (int (position.getProperty ("link")), 1);

    // No data with a length of 0 is a valid request: it returns true and arrives as a message with
    // an empty data field.
    EXPECT_TRUE (rig.session().sendMidi (2, nullptr, 0));
    rig.session().sendAudioLink (0);
    rig.session().sendAudioLink (1);
    // Sends a link message for each row that holds a unit. Together with the two calls above that
    // makes four, in row order: entries 0 and 1 come from the single calls, 2 and 3 from here. The
    // closing 200/200 row adds none.
    rig.session().setBypassAll (true);
    // The second item keeps its defaults and must still be sent: the message is expected to hold
    // two reservations.
    std::vector<BookingItem> items (2);
    items[0].prodId = 9101;
    items[0].cost = 1.5f;
    rig.session().sendCalendarInfo ("a@b.c", "UTC", items);
    rig.session().sendStartBounce (48000, 24, 2, 3, 1);

    ASSERT_TRUE (rig.simulator->waitForReceived (Id::SET_AUDIO_LINK, 4, 3000));
    // The bounce was requested last and messages go out in order, so once it is here the MIDI and
    // calendar messages can be read without waits of their own.
    ASSERT_TRUE (rig.simulator->waitForReceived (Id::START_BOUNCE, 1, 3000));
    const auto midi = rig.simulator->recordedMessages (Id::MIDI_CMD);
    ASSERT_EQ (midi.size(), 1u);
    EXPECT_TRUE (midi[0].envelope->midi_cmd().data().empty());
    EXPECT_EQ (midi[0].envelope->midi_cmd().equip_id(), 2);

    const auto links = rig.simulator->recordedMessages (Id::SET_AUDIO_LINK);
    // The rack tree holds the gain in decibels and the message a linear factor: 10^(-6/20) =
    // 0.501187.
    EXPECT_NEAR (links[0].envelope->set_audio_link().gain_left(), 0.501187f, 1e-5);
    EXPECT_FLOAT_EQ (links[0].envelope->set_audio_link().mix(), 0.5f);
    EXPECT_FALSE (links[0].envelope->set_audio_link().bypass());
    EXPECT_FLOAT_EQ (links[1].envelope->set_audio_link().mix(), 0.0f);
    EXPECT_TRUE (links[2].envelope->set_audio_link().bypass());
    EXPECT_TRUE (links[3].envelope->set_audio_link().bypass());
    EXPECT_EQ (links[3].envelope->set_audio_link().position(), 1);
    // The bypass is written to the rack tree as well as sent, so whatever reads the tree agrees
    // with the server.
    EXPECT_TRUE (bool (rack.getChild (0).getProperty ("bypass")));

    const auto calendar = rig.simulator->recordedMessages (Id::CALENDAR_INFO);
    ASSERT_EQ (calendar.size(), 1u);
    ASSERT_EQ (calendar[0].envelope->calendar_info().reservations_size(), 2);
    EXPECT_EQ (calendar[0].envelope->calendar_info().reservations (0).tz(), "UTC");
    EXPECT_DOUBLE_EQ (calendar[0].envelope->calendar_info().reservations (0).cost(), 1.5);
    EXPECT_EQ (rig.simulator->recordedMessages (Id::START_BOUNCE)[0].envelope->start_bounce().extend_secs(), 3);
    // The requests brought the countdown down from a day to at most 900 s, or 15 minutes. It is an
    // upper bound because seconds may have passed since the last of them.
    EXPECT_LE (rig.session().secondsUntilIdleRemoval(), 900);
}

TEST (SessionRequests, AReceivedConfigurationKeepsOnlyKnownUnits)
{
    Rig rig;
    Messages messages (rig.session());
    ASSERT_TRUE (rig.connect());
    struct Row
    {
        int left, right;
    };
    struct Case
    {
        std::vector<Row> rows;
        std::vector<Row> kept;
    };
    // 997 to 999 are ids the session doesn't know, and 200 marks an empty place. A known unit
    // moves to the left when its neighbour is unknown: { 999, 2 } becomes { 2, 200 }. A row
    // without a known unit goes, and one 200/200 row closes a rack that still holds something, so
    // { 998, 997 } alone leaves no rows at all.
    const Case cases[] = {
        { { { 1, 2 }, { 3, 999 }, { 998, 997 } }, { { 1, 2 }, { 3, 200 }, { 200, 200 } } },
        { { { 999, 2 } }, { { 2, 200 }, { 200, 200 } } },
        { {}, {} },
        { { { 998, 997 } }, {} },
    };
    for (const auto& c : cases)
    {
        // One listener counts over all the cases, so the count is taken before sending and the
        // wait is for an increase, not for a fixed number.
        const int before = messages.count (Session::receivedConfigMessage);
        ClientAudio::msg_base envelope;
        envelope.set_id (Id::CONFIGURE);
        // Without rows mutable_configure is never called, so the empty case sends an envelope that
        // carries nothing but its id.
        for (const auto& r : c.rows)
        {
            auto& row = *envelope.mutable_configure()->add_rows();
            row.set_left (r.left);
            row.set_right (r.right);
        }
        rig.simulator->sendEnvelope (envelope);
        ASSERT_TRUE (pumpUntil ([&] { return messages.count (Session::receivedConfigMessage) > before; }, 3000));
        // Read after the session's message has come in, which shows that the new configuration has
        // been applied to the tree.
        const auto tree = rig.session().getRackTree();
        ASSERT_EQ (tree.getNumChildren(), int (c.kept.size()));
        for (int i = 0; i < tree.getNumChildren(); ++i)
        {
            EXPECT_EQ (int (tree.getChild (i).getProperty ("left")), c.kept[std::size_t (i)].left);
            EXPECT_EQ (int (tree.getChild (i).getProperty ("right")), c.kept[std::size_t (i)].right);
        }
    }
}

TEST (SessionRequests, IdleRulesTakeTheirUnitsAfterTheirPeriods)
{
    // Unit 1 costs credits and is free to take, unit 2 is reserved by the
    // user, unit 3 costs nothing.
    struct Case
    {
        const char* name;
        int idleMs, userIdleMs;
        const char* enableUserTimeout;
        std::vector<int> kept;
    };
    // In each case one period is 400 ms and the other 600000 ms, ten minutes, so only one rule can
    // act before the waits give up. Idle removal takes unit 3 and leaves 1 and 2; the user
    // time-out takes unit 1 and leaves 2 and 3.
    const Case cases[] = {
        { "idle removal", 400, 600000, "no", { 1, 2 } },
        { "user time-out", 600000, 400, "yes", { 2, 3 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The periods are session options, fixed when the session is built, so each case needs a
        // Rig of its own.
        Rig rig (48000.0, {}, [&] (SessionOptions& o) {
            o.idleRemovalMs = c.idleMs;
            o.userIdleMs = c.userIdleMs;
        });
        // Replaces the "no" that Rig puts in the settings, and does so before connecting, so that
        // the rule is in force from the start.
        rig.session().getUserSettings().setValue ("enableIdleTimeout", c.enableUserTimeout);
        Messages messages (rig.session());
        ASSERT_TRUE (rig.connect());
        // The reservation has to be known before the rack is filled, as it is what exempts unit 2
        // from the user time-out. The unit may be null until its description has arrived, hence
        // the check before the state is read.
        ASSERT_TRUE (pumpUntil ([&] { return rig.session().getEquip (2) != nullptr
                                             && rig.session().getEquip (2)->getState() == ClientAudio::equip_status::RESERVED; }, 3000));
        auto rack = rig.rack();
        for (const int id : { 1, 2, 3 })
            rack.appendChild (rig.session().createRackPosition (id, id), nullptr);
        rack.appendChild (rig.session().createRackPosition (200, 200), nullptr);
        rig.session().sendConfiguration();
        ASSERT_TRUE (pumpUntil ([&] { return messages.count (Session::receivedConfigMessage) == 1; }, 3000));
        // The extra row is the closing 200/200 one. The simulator's rack doesn't list it, so the
        // last wait compares with the kept units alone.
        ASSERT_EQ (rack.getNumChildren(), int (c.kept.size()) + 1);
        for (std::size_t i = 0; i < c.kept.size(); ++i)
            EXPECT_EQ (int (rack.getChild (int (i)).getProperty ("left")), c.kept[i]);
        ASSERT_TRUE (pumpUntil ([&] { return rig.simulator->rackRows().size() == c.kept.size(); }, 3000));
    }
}

TEST (SessionRequests, ServerNoticesReachTheSession)
{
    Rig rig;
    ASSERT_TRUE (rig.connect());
    sim::SimFault splash;
    splash.action = sim::SimFault::Action::splashScreen;
    splash.text = "Maintenance tonight";
    splash.show = true;
    splash.reset = true;
    // Connecting may have logged resets of its own, so the number is taken before the notice is
    // sent and the wait is for one more.
    const int resets = rig.log->countPrefix ("reset, delayMs: ");
    rig.simulator->setFault (splash);
    ASSERT_TRUE (pumpUntil ([&] { return rig.session().getSplashText() == "Maintenance tonight"; }, 3000));
    EXPECT_TRUE (pumpUntil ([&] { return rig.log->countPrefix ("reset, delayMs: ") > resets; }, 3000));

    sim::SimFault notice;
    notice.action = sim::SimFault::Action::serverReset;
    notice.resetTime = 1767225600;
    rig.simulator->setFault (notice);
    EXPECT_TRUE (pumpUntil ([&] { return rig.session().getServerResetTime() == 1767225600; }, 3000));

    ClientAudio::msg_base bounce;
    bounce.set_id (Id::COMPLETE_BOUNCE);
    rig.simulator->sendEnvelope (bounce);
    EXPECT_TRUE (pumpUntil ([&] { return rig.session().getBounceCompleteCount() == 1; }, 3000));
    EXPECT_TRUE (rig.log->containsPrefix ("bounce complete, resetting"));
}

TEST (SessionSettings, ChangingTheDelayOrFormatActsOnlyOnAChange)
{
    Rig rig;
    // Rig starts with both settings at 2, so these calls change nothing and must leave no trace in
    // the log.
    rig.session().setDelaySize (2);
    rig.session().setFormat (2);
    EXPECT_FALSE (rig.log->containsPrefix ("set delay, old: "));
    EXPECT_FALSE (rig.log->containsPrefix ("set codec, old: "));
    rig.session().setDelaySize (3);
    EXPECT_TRUE (rig.log->containsPrefix ("set delay, old: 2, new: 3"));
    // 600 ms at 48 kHz, up from 16320 samples (340 ms) at size 2. The session gives the new value
    // at once; the processor follows with the reset.
    EXPECT_EQ (rig.session().getLatencySamples(), 28800);
    // The reset that reports the new latency logs after it (a plain field of
    // the processor, so it is read once that line is in).
    ASSERT_TRUE (pumpUntil ([&] { return rig.log->containsPrefix ("reset, delayMs: 600"); }, 3000));
    EXPECT_EQ (rig.processor->getLatencySamples(), 28800);
    rig.session().setFormat (9);
    EXPECT_EQ (rig.session().getStreamFormat().codecType, 1u);
    rig.session().setDelaySize (2);
}

TEST (SessionSettings, AStalledPeerIsCutOffByTheSendWatchdog)
{
    // A small receive buffer at the peer and a watchdog of 300 ms make the sender block early and
    // be cut off well within the waits below.
    Rig rig (48000.0, [] (sim::Scenario& s) { s.receiveBufferBytes = 4096; },
             [] (SessionOptions& o) { o.senderWatchdogMs = 300; });
    ASSERT_TRUE (rig.connect());
    sim::SimFault stall;
    stall.action = sim::SimFault::Action::stopReading;
    rig.simulator->setFault (stall);
    AudioDriver driver (*rig.processor, 2);
    // Large messages fill the socket's buffers quickly, so the writer blocks.
    const std::vector<char> bulk (65536, 0x7f);
    std::atomic<bool> flooded { false };
    driver.beforeBlock = [&] (std::int64_t t) {
        // Starts a second into the run, at the first block past 48000 (48128 in steps of 512), and
        // once only thanks to the exchange.
        if (t >= 48000 && ! flooded.exchange (true))
            for (int i = 0; i < 400; ++i)
                rig.session().sendMidi (2, bulk.data(), int (bulk.size()));
    };
    rig.run (driver, { 512 }, 3.0);
    EXPECT_TRUE (pumpUntil ([&] { return rig.session().getConnectionState() == 0; }, 5000));
    // The log line tells a cut by the watchdog from a connection that ended for another reason;
    // the state alone would be 0 in both cases.
    EXPECT_TRUE (rig.log->containsPrefix (":0 send, timeout"));
    // No audio comes back from a peer that reads nothing: silence or the dry
    // input on the lag, never anything else.
    Timeline::Window stalled { 0, std::int64_t (driver.output[0].size()), "stalled peer" };
    stalled.mustEnd = false;
    auto settings = rig.timelineAfterRun();
    // The stalled window already spans the whole run, so the start gets no separate allowance.
    settings.startWindow = 0;
    const auto check = checkRun (driver, settings, { stalled });
    // Only these two counts are checked, not the full list of problems: how the run divides into
    // silence and dry input depends on when the stall takes hold.
    EXPECT_EQ (check.report().wrongSamples, 0) << check.describe();
    EXPECT_EQ (check.report().returnedSamples, 0) << check.describe();
}
