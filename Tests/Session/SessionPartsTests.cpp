/*
 * Exercises lookup tables, balance arithmetic and two sample buffers directly on the test's own
 * thread, with no server or audio driver running. The table and arithmetic tests walk rows of
 * inputs with their expected results. The buffer tests depend on call order: samples go in before
 * they are taken out, and state left by one call decides what the next one yields. Two of them
 * feed distinct rising values, so a lost, repeated or shifted sample shows up as a wrong number.
 */
#include "BalanceAmount.h"
#include "DelayLine.h"
#include "ServerToClientChan.h"
#include "SessionTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace rkw;

TEST (SessionTables, RefusalReasonsMapToTheirTextsAndOthersToNone)
{
    // The account refusals all read as a block, each with its own cause.
    const std::string blocked = "Account blocked";
    const std::pair<const char*, std::string> listed[] = {
        { "blocked", blocked },
        { "banned", blocked + ", temporary or banned email address" },
        { "blocked, too many accounts", blocked + ", maximum number of accounts exceeded" },
        { "blocked, too many computers", blocked + ", computer limit exceeded" },
        { "invalid plugin version", "Plugin update required - see website download page" },
        { "invalid channel count", "Invalid number of audio channels" },
    };
    for (const auto& [info, text] : listed)
    {
        const auto* found = SessionTables::refusalTextFor (info);
        // Must stop the test on null, because the next line compares the text itself and would
        // read through the pointer.
        ASSERT_NE (found, nullptr) << info;
        EXPECT_EQ (found, text) << info;
    }
    // Reasons match whole and to the letter.
    for (const char* info : { "Blocked", "blocked ", "", "blocked, too many", "invalid plugin version 2" })
        EXPECT_EQ (SessionTables::refusalTextFor (info), nullptr) << info;
}

TEST (SessionTables, LosslessServersForceTheFormatOfTheHostRate)
{
    struct Case
    {
        const char* server;
        double rate;
        int current;
        int wanted;
    };
    // A forced format replaces the current one: the first row turns 11 into 3. Without an entry
    // for the server and rate the current format comes back, as 9 does at 22050. "Dunmarrow" alone
    // keeps 11, so part of a listed name is no match.
    const Case cases[] = {
        { "Quillmoor", 88200.0, 11, 3 },
        { "Quillmoor", 192000.0, 11, 11 },
        { "Quillmoor", 22050.0, 9, 9 },
        { "Dunmarrow Mastering", 44100.0, 2, 1 },
        { "Dunmarrow Mastering", 96000.0, 4, 4 },
        { "Dunmarrow", 44100.0, 11, 11 },
        { "Rackweave Simulator", 48000.0, 11, 11 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SessionTables::wantedFormatFor (c.server, c.rate, c.current), c.wanted) << c.server << " " << c.rate;
}

TEST (SessionTables, ActivityTextsAndFormatNames)
{
    using R = SessionTables::ActivityReaction;
    EXPECT_EQ (SessionTables::activityReactionFor ("capture start"), R::stopIdleTimers);
    EXPECT_EQ (SessionTables::activityReactionFor ("processing stop"), R::restartAndReset);
    EXPECT_EQ (SessionTables::activityReactionFor ("capture stop"), R::restart);
    EXPECT_EQ (SessionTables::activityReactionFor ("capture"), R::none);
    EXPECT_STREQ (SessionTables::pluginFormatName (2), "VST3");
    EXPECT_STREQ (SessionTables::pluginFormatName (6), "Standalone");
    // An index outside the table, above or below, gives an empty string and not null; EXPECT_STREQ
    // tells the two apart.
    EXPECT_STREQ (SessionTables::pluginFormatName (9), "");
    EXPECT_STREQ (SessionTables::pluginFormatName (-1), "");
}

TEST (BalanceAmount, MovesWholeSamplesAtBothRates)
{
    struct Case
    {
        float f;
        double host, transmit;
        int hostSamples;
        long long transmitSamples;
    };
    // Half the time in f is moved, cut to periods that are whole samples at both rates. For 101 ms
    // at 44100/48000, half is 50.5 ms and a period of 147/160 samples lasts 3.33 ms, so 15 periods
    // fit: 2205 host and 2400 transmit samples.
    const Case cases[] = {
        { 300.0f, 48000.0, 48000.0, 7200, 7200 },     // the plain case: half of 300 ms
        { -300.0f, 48000.0, 48000.0, -7200, -7200 },
        { 300.0f, 44100.0, 48000.0, 6615, 7200 },     // 45 common periods of 147 / 160 samples
        { 100.0f, 44100.0, 48000.0, 2205, 2400 },
        { 101.0f, 44100.0, 48000.0, 2205, 2400 },     // cut down to whole periods
        { 3.0f, 44100.0, 48000.0, 0, 0 },             // less than one period moves nothing
        { 250.0f, 96000.0, 48000.0, 12000, 6000 },
        { 0.0f, 48000.0, 48000.0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.f) + " ms at " + std::to_string (c.host) + "/" + std::to_string (c.transmit));
        const auto a = BalanceAmount::of (c.f, c.host, c.transmit);
        EXPECT_EQ (a.hostSamples, c.hostSamples);
        EXPECT_EQ (a.transmitSamples, c.transmitSamples);
        // A server that truncates the delta to samples moves exactly that many.
        const auto serverMoves = (long long) (std::fabs (a.serverDeltaMs) * c.transmit / 1000.0);
        EXPECT_EQ (serverMoves, std::llabs (c.transmitSamples));
        // With the truncation check above, this bounds the delta from both sides: it may exceed
        // the whole sample count by less than half a sample and may not fall below it.
        EXPECT_EQ (std::llround (std::fabs (a.serverDeltaMs) * c.transmit / 1000.0), std::llabs (c.transmitSamples));
        // The server's delta carries the opposite sign to the samples moved; a zero move has no
        // sign to check.
        EXPECT_TRUE (c.transmitSamples == 0 || (a.serverDeltaMs < 0) == (c.transmitSamples > 0));
        // The same time at both rates.
        EXPECT_DOUBLE_EQ (double (a.hostSamples) / c.host, double (a.transmitSamples) / c.transmit);
    }
}

TEST (DelayLine, GivesTheInputExactlyTheDelayLateWhateverTheBlocks)
{
    const int delay = 1000;
    DelayLine line (2, delay);
    // The 1024 block is longer than the delay of 1000, so its pull must also return samples pushed
    // in the same round.
    const int pattern[] = { 64, 1, 512, 333, 1024, 7 };
    std::vector<float> in, out;
    int t = 0;
    for (int round = 0; round < 30; ++round)
    {
        const int n = pattern[round % 6];
        juce::AudioBuffer<float> block (3, n);
        for (int j = 0; j < n; ++j)
        {
            // Counting from 1 keeps real input distinct from the zeros of the initial delay. The
            // run ends at 9705, which a float still holds exactly.
            const float x = float (t + j + 1);
            block.setSample (0, j, x);
            block.setSample (1, j, -x);
            // A marker that pull has to overwrite, since the line was built with two channels.
            block.setSample (2, j, 99.0f);
            in.push_back (x);
        }
        // Push has to come first: pull writes its output into the same block and would destroy the
        // input.
        line.push (block, n);
        line.pull (block, n);
        for (int j = 0; j < n; ++j)
        {
            out.push_back (block.getSample (0, j));
            ASSERT_EQ (block.getSample (1, j), -block.getSample (0, j));
            ASSERT_EQ (block.getSample (2, j), block.getSample (1, j)) << "channels beyond the rings copy the last";
        }
        t += n;
    }
    // The first 1000 outputs are silence, then output 1000 is input 0, output 1001 is input 1, and
    // so on.
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ (out[i], i < std::size_t (delay) ? 0.0f : in[i - std::size_t (delay)]) << "sample " << i;
}

TEST (DelayLine, RestartHoldsTheDelayAgainAfterEmptying)
{
    DelayLine line (1, 300);
    juce::AudioBuffer<float> block (1, 100);
    block.clear();
    line.push (block, 100);
    line.empty();
    EXPECT_EQ (line.available (0), 0);
    // Emptying leaves no delay at all; restart puts the 300 samples of silence back.
    line.restart();
    EXPECT_EQ (line.available (0), 300);
    for (int j = 0; j < 100; ++j)
        block.setSample (0, j, 1.0f);
    for (int k = 0; k < 3; ++k)
    {
        line.push (block, 100);
        line.pull (block, 100);
        EXPECT_EQ (block.getSample (0, 99), 0.0f) << "still inside the delay after " << (k + 1) * 100;
        // Pull left silence in the block, so the ones are written again for the next push,
        // including the fourth one after the loop.
        for (int j = 0; j < 100; ++j)
            block.setSample (0, j, 1.0f);
    }
    // Three pulls of 100 have used up the 300 silent samples, so this one begins with the first
    // sample pushed after the restart.
    line.push (block, 100);
    line.pull (block, 100);
    EXPECT_EQ (block.getSample (0, 0), 1.0f);
    // Asking to discard more than the 300 samples held empties the line and does not take the
    // count below zero.
    line.discard (1000);
    EXPECT_EQ (line.available (0), 0);
}

TEST (ServerToClientChan, AnUnderflowLeavesNoSampleToPlayLate)
{
    // A ring with fewer than five entries plays silence; the stretch it
    // silenced is repaid first from the samples it still held, then from
    // those that arrive, so the next sample that plays is the one due then.
    struct Case
    {
        int leftInRing;
        int request;
    };
    const Case cases[] = { { 3, 512 }, { 4, 64 }, { 0, 100 }, { 1, 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.leftInRing) + " left, " + std::to_string (c.request) + " wanted");
        ServerToClientChan chan (48000.0, 48000.0, 0, 24, 512001);
        PositionLevelsTable levels;
        std::vector<float> stream;
        // Values are nonzero, distinct and exact in a float, so the sample played identifies its
        // own place in the stream.
        for (int i = 0; i < 5000; ++i)
            stream.push_back (float (i + 1) / 8192.0f);
        chan.pushSamples (stream.data(), c.leftInRing);
        // Prefilled with ones so that the zeros found afterwards must have been written by
        // playout.
        std::vector<float> out (std::size_t (c.request), 1.0f);
        EXPECT_TRUE (chan.playout (out.data(), c.request, levels, nullptr));
        for (float v : out)
            ASSERT_EQ (v, 0.0f);
        EXPECT_EQ (chan.getDropCount(), c.request);
        // The silenced stretch is only recorded as a debt here; the samples held stay in the ring
        // until a later playout.
        EXPECT_EQ (chan.entries(), c.leftInRing);
        // The rest of the stream arrives.
        chan.pushSamples (stream.data() + c.leftInRing, 4000);
        float next = 0.0f;
        chan.playout (&next, 1, levels, nullptr);
        // With 3 left and 512 silenced, the 3 held and the first 509 arriving are skipped, so
        // stream[512] plays next. With 1 and 1, the held sample alone settles the debt and
        // stream[1] plays.
        EXPECT_EQ (next, stream[std::size_t (c.request)]);
    }
}
