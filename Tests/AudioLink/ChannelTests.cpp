#include "ClientToServer.h"
#include "ClientToServerChan.h"
#include "FillHistory.h"
#include "LogCapture.h"
#include "SampleRing.h"
#include "ServerToClientChans.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <thread>

using rkw::ClientToServerChan;
using rkw::PositionLevels;
using rkw::PositionLevelsTable;
using rkw::ServerToClientChan;
using rkw::test::LogCapture;

namespace
{
struct RecordingSink : ServerToClientChan::IndicatorSink
{
    void setIndicatorValue (int equipId, int index, double value) noexcept override { values[{ equipId, index }] = value; }
    std::map<std::pair<int, int>, double> values;
};

std::vector<float> ramp (int count, float start = 0.0f, float step = 1.0f / 65536.0f)
{
    std::vector<float> v (static_cast<std::size_t> (count));
    for (int i = 0; i < count; ++i)
        v[std::size_t (i)] = start + step * float (i);
    return v;
}
}

TEST (ClientToServerChan, ConverterOutputRoomAndTake)
{
    EXPECT_EQ (ClientToServerChan::outputRoomFor (44100.0, 48000.0, 16384), 17835);
    EXPECT_EQ (ServerToClientChan::outputRoomFor (44100.0, 48000.0, 960), 882 + 2);
    for (const double client : { 44100.0, 48000.0, 88200.0, 96000.0, 22050.0 })
        for (const double transmit : { 44100.0, 48000.0, 88200.0, 96000.0 })
        {
            const int k = ClientToServerChan::maxTakeFor (client, transmit);
            EXPECT_LE (k, ClientToServerChan::inputBufferSize);
            if (client == transmit)
                continue;
            EXPECT_LE (ClientToServerChan::outputRoomFor (client, transmit, k), ClientToServerChan::outputBufferSize);
            if (k < ClientToServerChan::inputBufferSize)
            {
                EXPECT_GT (ClientToServerChan::outputRoomFor (client, transmit, k + 1), ClientToServerChan::outputBufferSize);
            }
        }
}

TEST (ClientToServerChan, EncodesOnlyAboveTheThresholdAndLogsItsSetUp)
{
    LogCapture log;
    ClientToServerChan chan (48000.0, 48000.0, 0, 24, 512001);
    EXPECT_TRUE (log.contains (" C->S, client: 48000, transmit: 48000"));

    rkw::BaseEncoder::PacketList packets;
    const auto block = ramp (512);
    chan.push (block.data(), 512);
    chan.retrieve (packets);
    EXPECT_TRUE (packets.empty());
    EXPECT_EQ (chan.buffered(), 512);
    // The first retrieval compares with a last retrieval at time 0.
    EXPECT_EQ (log.countStartingWith (" C->S, retrieve delayed, period: "), 1);

    chan.push (block.data(), 512);
    chan.retrieve (packets);
    EXPECT_EQ (chan.buffered(), 0);
    ASSERT_EQ (packets.size(), 1u);   // 1024 samples: one 540-sample frame, the rest inside libFLAC
    // The channel's codec only encodes: the server's side decodes.
    const rkw::Codec receiving (48000.0, 0, 24, 512001, rkw::Codec::Use::decoding);
    std::vector<float> decoded;
    receiving.decode (packets[0]->data(), packets[0]->size(), decoded);
    EXPECT_EQ (decoded.size(), 540u);
}

TEST (ClientToServerChan, PrimingLengthFollowsTheConverter)
{
    struct Case { double client, transmit; const char* line; };
    const Case cases[] = {
        { 44100.0, 48000.0, " C->S, conv prebuffer: 47" },
        { 48000.0, 44100.0, " C->S, conv prebuffer: 55" },
        { 96000.0, 48000.0, " C->S, conv prebuffer: 95" },
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        ClientToServerChan chan (c.client, c.transmit, 0, 16, 512001);
        EXPECT_TRUE (chan.hasConverter());
        EXPECT_TRUE (log.contains (c.line)) << c.line;
    }
    LogCapture log;
    ServerToClientChan back (44100.0, 48000.0, 0, 24, 512001);
    EXPECT_TRUE (log.contains (" server->client conv prebuffer: 55"));
    EXPECT_TRUE (log.contains (" S->C, client: 44100, transmit: 48000"));
}

TEST (ClientToServerChan, FullRingRefusesMore)
{
    ClientToServerChan chan (48000.0, 48000.0, 0, 24, 512001);
    const auto big = ramp (ClientToServerChan::ringSize + 100);
    EXPECT_EQ (chan.push (big.data(), int (big.size())), ClientToServerChan::ringSize);
    EXPECT_EQ (chan.freeSpace(), 0);
    EXPECT_EQ (chan.push (big.data(), 10), 0);
}

// A ring's storage is resident when the ring gets it: the audio thread's
// first pass over it takes no page fault. A fresh allocation this large
// comes straight from the system, untouched.
TEST (SampleRing, StorageIsResidentWhenHandedOver)
{
    const auto page = std::size_t (sysconf (_SC_PAGESIZE));
    auto check = [page] (auto allocator, std::size_t entries) {
        auto* storage = allocator.allocate (entries);
        const auto bytes = entries * sizeof (*storage);
        const auto from = reinterpret_cast<std::uintptr_t> (storage) / page * page;
        const auto to = reinterpret_cast<std::uintptr_t> (storage) + bytes;
        std::vector<unsigned char> resident ((to - from + page - 1) / page);
        ASSERT_EQ (mincore (reinterpret_cast<void*> (from), to - from, resident.data()), 0);
        std::size_t missing = 0;
        for (const auto r : resident)
            missing += (r & 1) == 0 ? 1 : 0;
        EXPECT_EQ (missing, 0u) << "of " << resident.size() << " pages, " << sizeof (*storage) << "-byte entries";
        allocator.deallocate (storage, entries);
    };
    check (rkw::SampleRing::ResidentAllocator<double>(), std::size_t (ServerToClientChan::ringSize) + 1);
    check (rkw::SampleRing::ResidentAllocator<float>(), std::size_t (ClientToServerChan::ringSize) + 1);
    // An odd length: the last page holds only the end of the storage.
    check (rkw::SampleRing::ResidentAllocator<float>(), 3 * 1024 * 1024 + 7);
}

TEST (ClientToServer, PushReportsAFullRingOnceCtsHasStalled)
{
    rkw::ClientToServer cts;
    cts.rebuild (nullptr, 2, 48000.0, 48000.0, 0, 24, 512001);
    // Stop "CTS" so nothing drains the rings; a push of more than one
    // encoding's worth wakes it to see the request.
    cts.signalThreadShouldExit();
    const auto wakeUp = ramp (ClientToServerChan::retrieveThreshold + 1);
    const float* first[] = { wakeUp.data(), wakeUp.data() };
    cts.push (first, 2, int (wakeUp.size()));
    ASSERT_TRUE (cts.waitForThreadToExit (2000));

    const auto block = ramp (48000);
    const float* channels[] = { block.data(), block.data() };
    int accepted = 0;
    while (cts.push (channels, 2, 48000) && accepted < 20)
        ++accepted;
    EXPECT_EQ (accepted, 10);   // ten seconds at 48 kHz fill the rings
}

TEST (FillHistory, WrapsAtFortyAndMeansInIntegers)
{
    rkw::FillHistory h;
    EXPECT_EQ (h.mean(), 0);
    for (int i = 0; i < 39; ++i)
        h.add (10.9);
    EXPECT_EQ (h.latest(), 10.9);
    EXPECT_EQ (h.mean(), 390 / 40);   // each partial sum truncated: 39 x 10.9 -> 390
    h.add (50.0);
    h.add (7.0);                      // overwrites the first reading
    EXPECT_EQ (h.valueAt (0), 7.0);
    EXPECT_EQ (h.valueAt (39), 50.0);
    EXPECT_EQ (h.latest(), 7.0);
    EXPECT_EQ (h.mean(), (7 + 380 + 50) / 40);
}

// The ring's edge cases: underflow and its repayment, records between samples.
TEST (ServerToClientChan, UnderflowPlaysSilenceAndIsRepaidLater)
{
    ServerToClientChan chan (48000.0, 48000.0, 0, 24, 512001);
    PositionLevelsTable levels;
    const auto four = ramp (4, 0.5f);
    chan.pushSamples (four.data(), 4);

    std::vector<float> out (512, 1.0f);
    EXPECT_TRUE (chan.playout (out.data(), 512, levels, nullptr));
    EXPECT_EQ (std::count (out.begin(), out.end(), 0.0f), 512);
    EXPECT_EQ (chan.getDropCount(), 512);
    EXPECT_EQ (chan.entries(), 4);

    // The silence stood for the 4 samples held and the next 508 received:
    // they are skipped before anything plays again.
    const auto incoming = ramp (600, 0.25f);
    chan.pushSamples (incoming.data(), 600);
    EXPECT_EQ (chan.getDropCount(), 512);
    EXPECT_EQ (chan.entries(), 4 + 600);
    EXPECT_FALSE (chan.playout (out.data(), 5, levels, nullptr));
    EXPECT_EQ (std::vector<float> (out.begin(), out.begin() + 5),
               std::vector<float> (incoming.begin() + 508, incoming.begin() + 513));
    EXPECT_EQ (chan.getDropCount(), 0);
    EXPECT_EQ (chan.entries(), 600 - 513);

    // A drop asked for is made from the next appends: a decoded packet
    // repays a smaller one and keeps the rest.
    chan.drain();
    chan.addDropCount (100);
    rkw::Codec codec (48000.0, 0, 24, 512001);
    rkw::BaseEncoder::PacketList packets;
    const auto source = ramp (541, -0.5f);
    codec.encode (source.data(), 541, packets);
    ASSERT_EQ (packets.size(), 1u);
    chan.decode (packets[0]->data(), packets[0]->size());
    EXPECT_EQ (chan.entries(), 440);
    EXPECT_EQ (chan.getDropCount(), 0);
}

TEST (ServerToClientChan, RecordsApplyWhenTheirAudioPlays)
{
    struct Case { bool complete; std::vector<float> output; bool silence; int left; };
    const Case cases[] = {
        { true, { 0.5f, 0.1f }, false, 4 },
        { false, { 0.5f, 0.0f }, true, 4 },
    };
    for (const auto& c : cases)
    {
        ServerToClientChan chan (48000.0, 48000.0, 0, 24, 512001);
        PositionLevelsTable levels;
        RecordingSink sink;
        const float first = 0.5f;
        chan.pushSamples (&first, 1);
        chan.pushMeter (7, 2, 0.25);
        const std::vector<float> rest = c.complete ? std::vector<float> { 0.1f, 0.2f, 0.3f, 0.4f, 0.6f } : std::vector<float> { 0.1f };
        chan.pushSamples (rest.data(), int (rest.size()));

        std::vector<float> out (2, 9.0f);
        EXPECT_EQ (chan.playout (out.data(), 2, levels, &sink), c.silence);
        EXPECT_EQ (out, c.output);
        EXPECT_EQ (chan.entries(), c.left);
        if (c.complete)
        {
            EXPECT_EQ (sink.values, (std::map<std::pair<int, int>, double> { { { 7, 2 }, 0.25 } }));
        }
    }

    ServerToClientChan chan (48000.0, 48000.0, 0, 24, 512001);
    PositionLevelsTable levels;
    const auto audio = ramp (8, 0.1f, 0.01f);
    chan.pushSamples (audio.data(), 2);
    ASSERT_TRUE (chan.pushLevels (3, 0.7f, 0.125f, false, true, true));
    chan.pushSamples (audio.data() + 2, 6);
    std::vector<float> out (2);
    chan.playout (out.data(), 2, levels, nullptr);
    EXPECT_FALSE (levels.isKnown (3));   // not yet: its audio has not played
    chan.playout (out.data(), 1, levels, nullptr);
    EXPECT_TRUE (levels.isKnown (3));
    EXPECT_EQ (levels.get (3), (PositionLevels { 0.7f, 0.125f, false, true, true }));
    EXPECT_EQ (out[0], audio[2]);
}

TEST (ServerToClientChan, RecordsAreAppendedWholeOrNotAtAll)
{
    ServerToClientChan chan (48000.0, 48000.0, 0, 24, 512001);
    const auto fill = ramp (ServerToClientChan::ringSize - 4, 0.0f, 0.0f);
    chan.pushSamples (fill.data(), int (fill.size()));
    EXPECT_FALSE (chan.pushLevels (1, 1.0f, 1.0f, true, true, true));
    EXPECT_TRUE (chan.pushMeter (1, 0, 1.0));
    EXPECT_FALSE (chan.pushMeter (1, 0, 1.0));
    EXPECT_EQ (chan.entries(), ServerToClientChan::ringSize - 1);
}

// An id the ring cannot carry is refused, never stored as a record that
// reads back as the other kind (eating the samples after it) or as a sample.
TEST (ServerToClientChan, RecordsOnlyForIdsTheRingCanCarry)
{
    struct Case { int id; bool accepted; };
    const Case cases[] = { { 0, true }, { ServerToClientChan::maxRecordId, true }, { -1, false }, { -5000, false },
                           { ServerToClientChan::maxRecordId + 1, false }, { 20000, false }, { INT_MAX, false }, { INT_MIN, false } };
    for (const bool meter : { true, false })
        for (const auto& c : cases)
        {
            SCOPED_TRACE ((meter ? "meter " : "levels ") + std::to_string (c.id));
            ServerToClientChan chan (48000.0, 48000.0, 0, 24, 512001);
            PositionLevelsTable levels;
            RecordingSink sink;
            const auto audio = ramp (8, 0.1f, 0.01f);
            chan.pushSamples (audio.data(), 1);
            EXPECT_EQ (meter ? chan.pushMeter (c.id, 1, 0.5) : chan.pushLevels (c.id, 0.5f, 0.5f, false, false, false),
                       c.accepted);
            chan.pushSamples (audio.data() + 1, 7);
            std::vector<float> out (3);
            EXPECT_FALSE (chan.playout (out.data(), 3, levels, &sink));
            EXPECT_EQ (out, (std::vector<float> { audio[0], audio[1], audio[2] }));
            EXPECT_EQ (chan.entries(), 5);
            EXPECT_EQ (sink.values.size(), meter && c.accepted ? 1u : 0u);
        }
}

// Wild input on the local play-out path (NaN, infinities, huge values) must
// never be taken for a record marker.
TEST (ServerToClientChan, WildSamplesNeverBecomeRecords)
{
    ServerToClientChan chan (48000.0, 48000.0, 0, 24, 512001);
    PositionLevelsTable levels;
    RecordingSink sink;
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> wild { std::numeric_limits<float>::quiet_NaN(), 10007.0f, 25000.0f, inf, -inf, -30000.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
    chan.pushSamples (wild.data(), int (wild.size()));
    std::vector<float> out (6);
    EXPECT_FALSE (chan.playout (out.data(), 6, levels, &sink));
    EXPECT_EQ (out, (std::vector<float> { 0.0f, 9999.0f, 9999.0f, 0.0f, 0.0f, -9999.0f }));
    EXPECT_TRUE (sink.values.empty());
    for (int p = 0; p < PositionLevelsTable::maxPositions; ++p)
        EXPECT_FALSE (levels.isKnown (p));
}

TEST (ServerToClientChans, LocalPlayoutFansTheLastInputOut)
{
    rkw::ServerToClientChans set;
    set.rebuild (3, 48000.0, 48000.0, 0, 24, 512001);
    const std::vector<float> a (8, 0.25f), b (8, -0.5f);
    const float* block[] = { a.data(), b.data() };
    set.pushInput (block, 2, 3, 8);
    set.pushInput (block, 1, 2, 8);   // channel 1 gets channel 0's samples

    PositionLevelsTable levels;
    std::vector<float> out (16);
    // Fewer than 5 entries play silence, so each ring keeps its last 4.
    auto run = [] (std::initializer_list<std::pair<int, float>> parts)
    {
        std::vector<float> v;
        for (const auto& [n, x] : parts)
            v.insert (v.end(), std::size_t (n), x);
        return v;
    };
    const std::vector<std::vector<float>> expected {
        run ({ { 12, 0.25f }, { 4, 0.0f } }),
        run ({ { 8, -0.5f }, { 4, 0.25f }, { 4, 0.0f } }),
        run ({ { 4, -0.5f }, { 12, 0.0f } }),
    };
    const int expectedDrops[] = { 4, 4, 12 };
    for (int ch = 0; ch < 3; ++ch)
    {
        EXPECT_TRUE (set.playout (ch, out.data(), 16, levels, nullptr));
        EXPECT_EQ (out, expected[std::size_t (ch)]) << ch;
        EXPECT_EQ (set.getChannel (ch)->getDropCount(), expectedDrops[ch]);
    }

    // Fill readings: entries x 1000 / rate, before the play-out took any.
    const auto queue = set.getQueueLevels();
    ASSERT_EQ (queue.size(), 3u);
    EXPECT_FLOAT_EQ (float (queue[0]), 16.0f * 1000.0f / 48000.0f);

    EXPECT_FALSE (set.decode (3, nullptr, 0));
    EXPECT_FALSE (set.playout (5, out.data(), 16, levels, nullptr));
    EXPECT_EQ (std::count (out.begin(), out.end(), 0.0f), 16);
}

// The "Session" thread appends returned audio while the audio thread plays it
// out and now and then runs short in the middle of an append. Whatever the
// interleaving, each sample that plays is the one due at that moment: the
// silence of a short block stands for exactly the samples that come next.
TEST (ServerToClientChans, AppendsRacingShortBlocksKeepEverySampleOnItsTimeline)
{
    rkw::ServerToClientChans set;
    set.rebuild (1, 48000.0, 48000.0, 0, 24, 512001);
    // Stream sample i, exact in a float and never 0: its value names i.
    auto value = [] (std::int64_t i) { return float ((i % 4096) + 1) / 4096.0f; };
    // Long enough for many short blocks; a loaded machine that gives fewer
    // gets a longer run.
    constexpr std::int64_t total = 2000000, longest = 100000000;
    constexpr int shortBlocksWanted = 500;

    // The reader says how far its next block reaches; the writer appends
    // only up to there, so every block's end races an append.
    std::atomic<std::int64_t> needed { 0 };
    std::atomic<std::int64_t> written { 0 };
    std::atomic<bool> done { false };
    std::thread writer ([&] {
        std::minstd_rand random (11);
        std::vector<float> packet (600);
        std::int64_t next = 0;
        while (! done.load())
        {
            if (next >= needed.load())
            {
                std::this_thread::yield();
                continue;
            }
            // Packets of any length: most are appended in several pieces.
            const int n = 1 + int (random() % packet.size());
            for (int j = 0; j < n; ++j)
                packet[std::size_t (j)] = value (next + j);
            // Announced as it begins: the block waiting for these samples
            // then plays out while they are being appended.
            written.store (next + n);
            const float* block[] = { packet.data() };
            set.pushInput (block, 1, 1, n);
            next += n;
        }
    });

    PositionLevelsTable levels;
    std::minstd_rand random (5);
    std::vector<float> out (512);
    std::int64_t k = 0;
    int shortBlocks = 0;
    // Off the timeline: counted by sample and by change of lag, so that a
    // piece that plays late and a stream that slips for good both show.
    std::int64_t wrong = 0, silentOutside = 0, changes = 0, firstWrong = -1;
    int lag = 0, firstLag = 0, latest = 0, earliest = 0;
    while ((k < total || shortBlocks < shortBlocksWanted) && k < longest)
    {
        const int n = 32 + int (random() % 481);
        // Each block starts once the append of its last samples has begun.
        needed.store (k + n);
        while (written.load() < k + n)
            std::this_thread::yield();
        const bool silent = set.playout (0, out.data(), n, levels, nullptr);
        shortBlocks += silent ? 1 : 0;
        for (int j = 0; j < n; ++j)
        {
            const float v = out[std::size_t (j)];
            if (v == 0.0f)
            {
                silentOutside += silent ? 0 : 1;
                continue;
            }
            // How late it plays: the stream sample its value names.
            const auto named = std::int64_t (std::lround (v * 4096.0f)) - 1;
            const int late = int ((((k + j - named) % 4096) + 4096 + 2048) % 4096) - 2048;
            if (late != lag)
            {
                lag = late;
                ++changes;
            }
            if (late == 0)
                continue;
            if (wrong++ == 0)
            {
                firstWrong = k + j;
                firstLag = late;
            }
            latest = std::max (latest, late);
            earliest = std::min (earliest, late);
        }
        k += n;
    }
    done.store (true);
    writer.join();
    EXPECT_EQ (wrong, 0) << "the lag changed " << changes << " times, first at output sample " << firstWrong << " to "
                         << firstLag << " samples late; up to " << latest << " late and " << -earliest << " early";
    EXPECT_EQ (silentOutside, 0) << "silence in blocks that reported none";
    // The race was run: many blocks did run short.
    EXPECT_GE (shortBlocks, shortBlocksWanted);
}

TEST (PositionLevelsTable, KeepsWholeRecordsWithinItsRange)
{
    PositionLevelsTable table;
    const PositionLevels l { 0.5f, 0.25f, true, false, true };
    for (const int p : { -1, PositionLevelsTable::maxPositions, 1000 })
    {
        table.set (p, l);
        EXPECT_EQ (table.get (p), PositionLevels {});
        EXPECT_FALSE (table.isKnown (p));
    }
    table.set (0, l);
    EXPECT_EQ (table.get (0), l);
    table.clear();
    EXPECT_FALSE (table.isKnown (0));
    EXPECT_EQ (table.get (0), PositionLevels {});
}
