/*
 * Tests the audio loop's queues, pacing and error handling with hand-set times in place of a
 * running clock. Input samples are encoded to FLAC packets and passed to receive, which queues
 * them per channel. After go, samples leave the queues on tick in real-time pacing, or as soon as
 * the channels have them in immediate pacing. The returned packets reach a callback that decodes
 * them for comparison. Times are offsets from one t0 and the rate is 48 samples per millisecond,
 * so expected counts are exact.
 */
#include "RackAudioLoop.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rkw::sim
{
namespace
{
using namespace std::chrono_literals;
using Clock = RackAudioLoop::Clock;

// Sample k of a channel's input: distinct, and exact at 16 bits.
float valueAt (std::int64_t k)
{
    // The integers run from -15000 to 14999 and repeat after 30000 samples. The first zero is at k
    // = 15000, beyond what the tests compare with silence, so inserted zeros cannot be mistaken
    // for input.
    return float ((k * 7) % 30000 - 15000) / 32768.0f;
}

// Drives a loop without a network: encodes input like a client, decodes
// what the loop returns, and moves its clock by hand.
struct Harness
{
    // Members are built in the order declared. The rack, the buffers and the decoders come before
    // the loop because it refers to the rack and its callback uses the others; they also outlive
    // it.
    RackProcessor rack;
    std::vector<std::vector<float>> out;
    // Indexed by output channel, so a Harness can have at most four outputs. Unlike out, it is not
    // emptied by arm.
    std::vector<Packet> lastPackets[4];
    std::vector<std::unique_ptr<SimDecoder>> decoders;
    std::vector<std::unique_ptr<SimEncoder>> encoders;
    // Next sample index for each input. It goes on counting across arm.
    std::vector<std::int64_t> fed;
    SimStreamFormat format { 0, 16, 512001, 48000.0 };
    RackAudioLoop loop { rack, [this] (int c, Packet&& p) {
                            std::vector<float> s;
                            decoders[std::size_t (c)]->decode (p.data(), p.size(), s);
                            out[std::size_t (c)].insert (out[std::size_t (c)].end(), s.begin(), s.end());
                            lastPackets[c].push_back (p);
                        } };
    Clock::time_point t0 = Clock::now();

    Harness (int inputs, int outputs, RackAudioLoop::Pacing pacing)
    {
        // Channels and format are set before arm, which sizes the decoders and buffers from the
        // loop's output count.
        loop.setPacing (pacing);
        loop.setChannels (inputs, outputs);
        EXPECT_TRUE (loop.setFormat (format).empty());
        arm();
        for (int c = 0; c < inputs; ++c)
            encoders.push_back (SimEncoder::create (format));
        fed.assign (std::size_t (inputs), 0);
    }

    void arm()
    {
        // Fresh decoders and empty buffers go with the loop's own restart, so index 0 of out is
        // the first sample returned after ARM. The input encoders are kept.
        loop.arm();
        decoders.clear();
        for (int c = 0; c < loop.outputs(); ++c)
            decoders.push_back (SimDecoder::create (format));
        out.assign (std::size_t (loop.outputs()), {});
    }

    // Sends whole 860-sample packets of the channel's input.
    void feedPackets (int channel, int packets)
    {
        // The encoder holds a full block until one more sample comes. On a fresh encoder, two
        // packets thus take three rounds: 2580 samples go in, 1720 come out, and 860 wait for the
        // next call. Later calls need one round per packet, and the loop still receives the input
        // without a gap.
        PacketList list;
        while (int (list.size()) < packets)
        {
            std::vector<float> s (860);
            for (auto& v : s)
                v = valueAt (fed[std::size_t (channel)]++);
            encoders[std::size_t (channel)]->encode (s.data(), s.size(), list);
        }
        for (const auto& p : list)
            EXPECT_TRUE (loop.receive (channel, p.data(), p.size()).empty());
    }

    void feedAll (int packets)
    {
        for (int c = 0; c < loop.inputs(); ++c)
            feedPackets (c, packets);
    }

    std::int64_t processed() const { return loop.stats().processed; }
    std::int64_t queued (int c) const { return loop.stats().channels[std::size_t (c)].queued; }
};

TEST (RackAudioLoop, HoldsUntilGoThenPlaysAtTheTransmitRate)
{
    Harness h (2, 2, RackAudioLoop::Pacing::realTime);
    h.feedAll (6);
    EXPECT_EQ (h.queued (0), 6 * 860);
    h.loop.tick (h.t0 + 500ms);
    EXPECT_EQ (h.processed(), 0) << "nothing leaves before GO";

    h.loop.go (h.t0);
    h.loop.tick (h.t0 + 50ms);
    EXPECT_EQ (h.processed(), 2400);
    h.loop.tick (h.t0 + 50ms);
    EXPECT_EQ (h.processed(), 2400) << "a second tick at the same time plays nothing";
    h.loop.tick (h.t0 + 80ms);
    EXPECT_EQ (h.processed(), 3840);
    EXPECT_EQ (h.queued (0), 6 * 860 - 3840);
    EXPECT_FALSE (h.loop.takeUnderflow());
    EXPECT_NEAR (h.loop.queueMs()[0], (6 * 860 - 3840) / 48.0, 1e-9);

    // Returned audio is the input in order (FLAC frames of 860 samples).
    ASSERT_GE (h.out[0].size(), 3440u);
    // The 3840 samples played hold four whole frames, 3440 samples; the other 400 wait for their
    // frame to fill.
    for (std::size_t i = 0; i < h.out[0].size(); ++i)
        ASSERT_EQ (h.out[0][i], valueAt (std::int64_t (i))) << i;
}

TEST (RackAudioLoop, UnderflowPlaysSilenceAndDropsAsManyLateSamples)
{
    Harness h (1, 1, RackAudioLoop::Pacing::realTime);
    h.feedPackets (0, 2);                // 1720 samples held
    h.loop.go (h.t0);
    h.loop.tick (h.t0 + 100ms);          // 4800 due: 3080 short
    EXPECT_TRUE (h.loop.takeUnderflow());
    EXPECT_FALSE (h.loop.takeUnderflow()) << "the flag is reported once";
    auto st = h.loop.stats().channels[0];
    EXPECT_EQ (st.silenceFilled, 3080);
    // Each silent sample stands in for one that is late, so the same number is owed and will be
    // discarded on arrival.
    EXPECT_EQ (st.dropDebt, 3080);

    h.feedPackets (0, 5);                // 4300 more: 3080 dropped, 1220 queued
    st = h.loop.stats().channels[0];
    EXPECT_EQ (st.dropped, 3080);
    EXPECT_EQ (st.dropDebt, 0);
    EXPECT_EQ (st.queued, 1220);

    h.loop.tick (h.t0 + 120ms);          // 960 more
    ASSERT_GE (h.out[0].size(), 5160u);
    for (std::size_t i = 0; i < 1720; ++i)
        ASSERT_EQ (h.out[0][i], valueAt (std::int64_t (i)));
    // Input samples 1720 to 4799 arrived too late and were dropped, which is why silence stands in
    // their place and sample 4800 follows at its own index.
    for (std::size_t i = 1720; i < 4800; ++i)
        ASSERT_EQ (h.out[0][i], 0.0f);
    // The lag did not grow: output sample n is again input sample n.
    for (std::size_t i = 4800; i < 5160; ++i)
        ASSERT_EQ (h.out[0][i], valueAt (std::int64_t (i))) << i;
}

TEST (RackAudioLoop, ModifyQueueSizeMovesTheHeadOfOneChannel)
{
    struct Case
    {
        double deltaMs;
        int heldPackets;
        std::int64_t queued, dropped, debt, inserted;
    };
    // With 860 samples held, 10 ms puts 480 zeros at the head and -10 ms removes 480. For -50 ms,
    // 2400 are wanted but 860 are there, so 1540 stay owed. -0.01 ms is -0.48 samples and becomes
    // 0; rounding down would have taken one.
    const Case cases[] = {
        { 10.0, 1, 860 + 480, 0, 0, 480 },
        { 10.01, 1, 860 + 480, 0, 0, 480 },   // n is truncated: 480.48 -> 480
        { -10.0, 1, 860 - 480, 480, 0, 0 },
        { -50.0, 1, 0, 860, 2400 - 860, 0 },  // the shortfall is kept as a drop count
        { -0.01, 1, 860, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        Harness h (2, 2, RackAudioLoop::Pacing::realTime);
        h.feedAll (c.heldPackets);
        EXPECT_TRUE (h.loop.modifyQueue (0, c.deltaMs).empty());
        const auto st = h.loop.stats();
        EXPECT_EQ (st.channels[0].queued, c.queued) << c.deltaMs;
        EXPECT_EQ (st.channels[0].dropped, c.dropped) << c.deltaMs;
        EXPECT_EQ (st.channels[0].dropDebt, c.debt) << c.deltaMs;
        EXPECT_EQ (st.channels[0].inserted, c.inserted) << c.deltaMs;
        EXPECT_EQ (st.channels[1].queued, 860) << "other channels are untouched";
    }

    {
        // Absurd deltas are limited to the queue bound instead of allocating without end.
        Harness big (1, 1, RackAudioLoop::Pacing::realTime);
        big.loop.setMaxQueueSeconds (1.0);
        // 1e15 ms would be 4.8e16 samples. The request is carried out up to the bound of one
        // second, 48000 samples, and the returned text is still not empty.
        EXPECT_FALSE (big.loop.modifyQueue (0, 1e15).empty());
        EXPECT_EQ (big.loop.stats().channels[0].inserted, 48000);
        EXPECT_FALSE (big.loop.modifyQueue (0, -1e300).empty());
        EXPECT_LE (big.loop.stats().channels[0].dropDebt, 48000);
        // Comparisons with NaN are false, so a plain range check would not catch it.
        EXPECT_FALSE (big.loop.modifyQueue (0, std::nan ("")).empty());
    }

    Harness h (1, 1, RackAudioLoop::Pacing::realTime);
    h.feedPackets (0, 2);
    h.loop.modifyQueue (0, 10.0);
    h.loop.go (h.t0);
    h.loop.tick (h.t0 + 30ms);           // 1440 = 480 zeros then input
    ASSERT_GE (h.out[0].size(), 860u);
    // One whole frame has come back: 480 zeros followed by the first 380 input samples.
    for (std::size_t i = 0; i < 480; ++i)
        ASSERT_EQ (h.out[0][i], 0.0f);
    EXPECT_EQ (h.out[0][480], valueAt (0));
    EXPECT_FALSE (h.loop.modifyQueue (3, 5.0).empty()) << "a channel outside the connection is refused";
}

TEST (RackAudioLoop, ResumeAfterPauseDoesNotCatchUp)
{
    Harness h (1, 1, RackAudioLoop::Pacing::realTime);
    h.feedPackets (0, 20);
    h.loop.go (h.t0);
    h.loop.tick (h.t0 + 50ms);
    h.loop.pause (h.t0 + 50ms);
    h.loop.tick (h.t0 + 150ms);
    EXPECT_EQ (h.processed(), 2400) << "paused: the clock stands";
    h.loop.resume (h.t0 + 150ms);
    h.loop.tick (h.t0 + 200ms);
    // 50 ms before the pause and 50 ms after it make 4800. Counting the pause would give 9600, and
    // the 17200 samples queued would cover that without an underflow.
    EXPECT_EQ (h.processed(), 4800);
    EXPECT_FALSE (h.loop.takeUnderflow());
}

TEST (RackAudioLoop, ArmEmptiesQueuesAndDebtsAndHoldsAgain)
{
    Harness h (1, 1, RackAudioLoop::Pacing::realTime);
    h.feedPackets (0, 2);
    h.loop.go (h.t0);
    h.loop.tick (h.t0 + 100ms);
    ASSERT_GT (h.loop.stats().channels[0].dropDebt, 0);
    h.arm();
    auto st = h.loop.stats();
    EXPECT_EQ (st.state, RackAudioLoop::State::holding);
    EXPECT_EQ (st.channels[0].queued, 0);
    EXPECT_EQ (st.channels[0].dropDebt, 0);
    // These 2580 samples are fewer than the 3080 owed before ARM, so a surviving debt would have
    // swallowed them completely.
    h.feedPackets (0, 3);
    h.loop.tick (h.t0 + 300ms);
    EXPECT_EQ (h.loop.stats().channels[0].queued, 3 * 860) << "held, not dropped, after ARM";
    EXPECT_EQ (h.processed(), 0);
}

TEST (RackAudioLoop, ImmediatePacingReturnsHeldAudioAtGoAndEachPacketOnArrival)
{
    Harness h (2, 2, RackAudioLoop::Pacing::immediate);
    h.feedAll (3);
    EXPECT_EQ (h.processed(), 0);
    h.loop.go (h.t0);
    EXPECT_EQ (h.processed(), 3 * 860);
    h.feedPackets (0, 1);
    EXPECT_EQ (h.processed(), 3 * 860) << "waits for the other channel";
    h.feedPackets (1, 1);
    EXPECT_EQ (h.processed(), 4 * 860);
    // Channel 0 now holds 480 zeros but channel 1 is empty, so nothing moves until the second call
    // gives both the same amount.
    h.loop.modifyQueue (0, 10.0);
    h.loop.modifyQueue (1, 10.0);
    EXPECT_EQ (h.processed(), 4 * 860 + 480) << "inserted zeros go into the return at once";
    h.loop.modifyQueue (0, -5.0);
    // -5 ms is 240 samples; the queue is already empty, so the whole amount is owed.
    EXPECT_EQ (h.loop.stats().channels[0].dropDebt, 240);
    h.loop.tick (h.t0 + 10s);
    EXPECT_EQ (h.processed(), 4 * 860 + 480) << "no clock in this mode";
}

TEST (RackAudioLoop, OutputsBeyondTheInputsCarryTheLastInput)
{
    Harness h (2, 4, RackAudioLoop::Pacing::immediate);
    h.feedPackets (0, 4);
    h.feedPackets (1, 4);
    h.loop.go (h.t0);
    // Checked first because two empty packet lists would also compare equal.
    ASSERT_FALSE (h.lastPackets[1].empty());
    EXPECT_EQ (h.lastPackets[2], h.lastPackets[1]);
    EXPECT_EQ (h.lastPackets[3], h.lastPackets[1]);
    EXPECT_EQ (h.out[0], h.out[1]) << "both inputs carried the same signal";
}

TEST (RackAudioLoop, BadPacketsAndChannelsAreRefusedWithAReason)
{
    Harness h (2, 2, RackAudioLoop::Pacing::immediate);
    const std::uint8_t junk[] = { 1, 2, 3, 4, 5 };
    EXPECT_FALSE (h.loop.receive (0, junk, sizeof (junk)).empty());
    EXPECT_FALSE (h.loop.receive (2, junk, sizeof (junk)).empty());
    EXPECT_FALSE (h.loop.receive (-1, junk, sizeof (junk)).empty());
    // Only the junk sent to channel 0 is counted there; channels 2 and -1 lie outside the two
    // inputs and are refused without touching its count.
    EXPECT_EQ (h.loop.stats().channels[0].badPackets, 1);
    h.feedPackets (0, 2);
    EXPECT_EQ (h.queued (0), 2 * 860) << "a bad packet does not spoil the stream";
}
}
}
