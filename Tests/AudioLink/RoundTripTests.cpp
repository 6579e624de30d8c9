#include "ClientToServer.h"
#include "LogCapture.h"
#include "LoopbackPeer.h"
#include "ServerToClientChans.h"
#include "StreamFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>

using rkw::StreamFormat;
using rkw::test::ConnectedPair;
using rkw::test::LogCapture;
using rkw::test::waitFor;

namespace
{
// Every stage is aligned: the converters are primed with half their filter
// less one sample, and Opus's look-ahead is dropped by its decoder. So the
// round trip returns each sample at its own index.
constexpr int expectedLag = 0;
constexpr int blockSize = 512;
constexpr int tailSamples = 8192;   // pushes the last frames out of the encoders

// Band-limited test signal with a gentle start, different per channel.
std::vector<float> testSignal (int count, double rate, int channel)
{
    std::vector<float> s (static_cast<std::size_t> (count));
    const double f = channel == 0 ? 1.0 : 1.37;
    for (int i = 0; i < count; ++i)
    {
        const double t = i / rate;
        const double fade = i < 2048 ? 0.5 - 0.5 * std::cos (M_PI * i / 2048.0) : 1.0;
        s[std::size_t (i)] = float (fade * (0.3 * std::sin (2 * M_PI * 440.0 * f * t) + 0.2 * std::sin (2 * M_PI * 3000.0 * f * t)
                                            + 0.1 * std::sin (2 * M_PI * 9000.0 * t + channel)));
    }
    return s;
}

struct Link
{
    ConnectedPair pair;
    std::shared_ptr<rkw::Sender> sender;
    rkw::ClientToServer cts;
    rkw::ServerToClientChans back;

    Link (const StreamFormat& f, double hostRate, int channels)
    {
        EXPECT_TRUE (pair.open());
        sender = std::make_shared<rkw::Sender> (pair.connection);
        sender->start();
        cts.rebuild (sender, channels, hostRate, f.sampleRate, int (f.codecType), int (f.bitDepth), int (f.bitRate));
        back.rebuild (channels, hostRate, f.sampleRate, int (f.codecType), int (f.bitDepth), int (f.bitRate));
    }

    ~Link()
    {
        sender->setConnected (false);
        sender->stop();
    }

    // The "Session" role: decodes every AUDIO frame that the peer reads back.
    void receive (int timeoutMs)
    {
        for (const auto& e : pair.peer.readEnvelopes (timeoutMs))
            if (e->id() == ClientAudio::msg_base::AUDIO)
            {
                const auto& a = e->audio();
                back.decode (a.channel(), reinterpret_cast<const std::uint8_t*> (a.data().data()), a.data().size());
            }
    }
};

struct Result
{
    std::vector<std::vector<float>> in, out;
};

Result roundTrip (const StreamFormat& f, double hostRate, int seconds)
{
    const int channels = 2;
    const int n = int (hostRate) * seconds;
    Link link (f, hostRate, channels);
    Result r;
    for (int ch = 0; ch < channels; ++ch)
    {
        r.in.push_back (testSignal (n, hostRate, ch));
        r.in.back().resize (std::size_t (n + tailSamples), 0.0f);
    }

    // The audio thread's part: the host's blocks into the channels.
    std::thread audio ([&]
    {
        for (int at = 0; at < n + tailSamples; at += blockSize)
        {
            const float* block[] = { r.in[0].data() + at, r.in[1].data() + at };
            EXPECT_TRUE (link.cts.push (block, channels, std::min (blockSize, n + tailSamples - at)));
        }
    });

    const auto buffered = [&]
    {
        for (int ch = 0; ch < channels; ++ch)
            if (link.back.getChannel (ch)->entries() < n + rkw::ServerToClientChan::minimumEntries)
                return false;
        return true;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    while (! buffered() && std::chrono::steady_clock::now() < deadline)
        link.receive (20);
    audio.join();
    EXPECT_TRUE (buffered()) << "returned audio incomplete";
    EXPECT_TRUE (link.pair.peer.streamIntact());

    rkw::PositionLevelsTable levels;
    for (int ch = 0; ch < channels; ++ch)
    {
        std::vector<float> out (static_cast<std::size_t> (n));
        for (int at = 0; at < n; at += blockSize)
            EXPECT_FALSE (link.back.playout (ch, out.data() + at, std::min (blockSize, n - at), levels, nullptr));
        r.in[std::size_t (ch)].resize (std::size_t (n));
        r.out.push_back (std::move (out));
    }
    return r;
}

int bestLag (const std::vector<float>& in, const std::vector<float>& out, double* correlation)
{
    int best = 0;
    double bestValue = -2.0;
    for (int lag = -32; lag <= 32; ++lag)
    {
        double xy = 0, xx = 0, yy = 0;
        for (std::size_t i = 4096; i + 4096 < in.size(); ++i)
        {
            const double x = in[i], y = out[std::size_t (std::ptrdiff_t (i) + lag)];
            xy += x * y, xx += x * x, yy += y * y;
        }
        const double c = xy / std::sqrt (xx * yy);
        if (c > bestValue)
            bestValue = c, best = lag;
    }
    *correlation = bestValue;
    return best;
}

double errorDb (const std::vector<float>& in, const std::vector<float>& out)
{
    double e = 0, s = 0;
    for (std::size_t i = 4096; i + 4096 < in.size(); ++i)
    {
        const double d = double (out[std::size_t (std::ptrdiff_t (i) + expectedLag)]) - in[i];
        e += d * d, s += double (in[i]) * in[i];
    }
    return 10.0 * std::log10 (e / s);
}

double maxError (const std::vector<float>& in, const std::vector<float>& out)
{
    double m = 0;
    for (std::size_t i = 0; i < in.size(); ++i)
        m = std::max (m, std::abs (double (out[i]) - in[i]));
    return m;
}
}

// Each stream format at least once, through the real threads and a real
// socket: lossless formats at the host rate are exact, resampled ones stay
// 80 dB below the signal, Opus correlates at the same lag.
TEST (AudioRoundTrip, EveryStreamFormat)
{
    enum class Check { exact, resampled, lossy };
    struct Case { int format; double hostRate; Check check; };
    const Case cases[] = {
        { 1, 44100.0, Check::exact },     { 2, 44100.0, Check::resampled }, { 3, 44100.0, Check::resampled },
        { 4, 44100.0, Check::resampled }, { 5, 44100.0, Check::exact },     { 6, 44100.0, Check::resampled },
        { 7, 44100.0, Check::resampled }, { 8, 44100.0, Check::resampled }, { 2, 48000.0, Check::exact },
        { 6, 48000.0, Check::exact },     { 9, 44100.0, Check::lossy },     { 10, 44100.0, Check::lossy },
        { 11, 48000.0, Check::lossy },
    };
    for (const auto& c : cases)
    {
        const auto f = StreamFormat::fromSetting (c.format);
        SCOPED_TRACE ("format " + std::to_string (c.format) + " at host rate " + std::to_string (int (c.hostRate)));
        const auto r = roundTrip (f, c.hostRate, 1);
        for (std::size_t ch = 0; ch < r.in.size(); ++ch)
        {
            double correlation = 0;
            EXPECT_EQ (bestLag (r.in[ch], r.out[ch], &correlation), expectedLag) << "channel " << ch;
            switch (c.check)
            {
                case Check::exact:
                    EXPECT_LE (maxError (r.in[ch], r.out[ch]), std::ldexp (1.0, -int (f.bitDepth) + 1)) << "channel " << ch;
                    break;
                case Check::resampled:
                    EXPECT_LT (errorDb (r.in[ch], r.out[ch]), -80.0) << "channel " << ch;
                    break;
                case Check::lossy:
                    EXPECT_GT (correlation, 0.99) << "channel " << ch;
                    break;
            }
        }
    }
}

// All three threads at once: the audio thread pushes and plays out at its
// own pace while "CTS" encodes, "Sender" writes and this thread decodes. Like
// the session, play-out starts once the stream has buffered its delay.
TEST (AudioRoundTrip, LiveThreadsTogether)
{
    const auto f = StreamFormat::fromSetting (2);
    const double hostRate = 44100.0;
    Link link (f, hostRate, 2);
    rkw::PositionLevelsTable levels;
    const auto signal = testSignal (int (hostRate) * 2, hostRate, 0);

    std::atomic<bool> done { false };
    std::atomic<int> nonSilentBlocks { 0 };
    std::thread audio ([&]
    {
        bool playing = false;
        std::vector<float> out (blockSize);
        for (std::size_t at = 0; at + blockSize <= signal.size(); at += blockSize)
        {
            const float* block[] = { signal.data() + at, signal.data() + at };
            link.cts.push (block, 2, blockSize);
            if (! playing && link.back.getChannel (0)->entries() >= 4096)
                playing = true;
            for (int ch = 0; playing && ch < 2; ++ch)
            {
                if (! link.back.playout (ch, out.data(), blockSize, levels, nullptr))
                    nonSilentBlocks.fetch_add (1);
            }
            (void) levels.get (0);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        done = true;
    });
    while (! done)
    {
        link.receive (5);
        link.back.pushLevels (0, 0.5f, 0.5f, false, false, false);
        (void) link.back.getQueueLevels();
    }
    audio.join();
    EXPECT_GT (nonSilentBlocks.load(), 0);
    EXPECT_TRUE (link.pair.peer.streamIntact());
}

// A round that fails (here: the send queue is full) costs that round only.
TEST (ClientToServer, SurvivesAFailedRound)
{
    LogCapture log;
    ConnectedPair pair;
    ASSERT_TRUE (pair.open());
    auto sender = std::make_shared<rkw::Sender> (pair.connection);
    sender->start();
    auto big = rkw::makeEnvelope (ClientAudio::msg_base::AUDIO_FILE_DATA);
    big->mutable_audio_file_data()->set_data (std::string (48 * 1024 * 1024, 'x'));
    sender->push (big);   // the peer never reads: the thread blocks on this one
    ASSERT_TRUE (waitFor ([&] { return sender->queueSize() == 0; }, 2000));
    const auto filler = rkw::makeEnvelope (ClientAudio::msg_base::PING_REQ);
    for (std::size_t i = 0; i <= sender->getQueueLimit(); ++i)
        sender->push (filler);

    rkw::ClientToServer cts;
    cts.rebuild (sender, 1, 48000.0, 48000.0, 0, 24, 512001);
    const auto block = testSignal (2048, 48000.0, 0);
    const float* channels[] = { block.data() };
    cts.push (channels, 1, 2048);
    EXPECT_TRUE (waitFor ([&] { return log.contains (" C->S, exception: send, queue full"); }, 5000));

    sender->clearQueue();
    cts.push (channels, 1, 2048);
    EXPECT_TRUE (waitFor ([&] { return sender->queueSize() > 0; }, 5000));

    pair.peer.closePeer();
    sender->setConnected (false);
    sender->stop();
}

// The server's ARM clears what it received before it. So no packet of an
// older capture set may follow the ARM, even when "CTS" is caught in the
// middle of a long round, and no packet of the new set may precede it, even
// when the new set fills before the ARM is queued. The sets differ in their
// channel count, so that the channel of an AUDIO frame tells them apart.
TEST (ClientToServer, AnArmStandsBetweenTheOlderSetsPacketsAndTheNewOnes)
{
    using rkw::ClientToServer;
    using Id = ClientAudio::msg_base;
    ConnectedPair pair;
    ASSERT_TRUE (pair.open());
    auto sender = std::make_shared<rkw::Sender> (pair.connection);
    sender->start();
    ClientToServer cts;
    const auto build = [&] (int channels) {
        return ClientToServer::buildChannels (sender, channels, 48000.0, 48000.0, 0, 24, 512001);
    };
    // Converted and encoded with Opus, a backlog takes "CTS" long enough that
    // the test can catch its round half done.
    const auto buildSlow = [&] (int channels) {
        return ClientToServer::buildChannels (sender, channels, 44100.0, 48000.0, 1, 16, 256000);
    };

    // What the peer read, in order: the channel of each AUDIO frame, -1 for
    // a marker (the stand-in for the ARM).
    std::vector<int> wire;
    const auto marker = [&] { sender->push (rkw::makeEnvelope (Id::PING_REQ)); };
    const auto markerAt = [&] (int nth) {
        int seen = 0;
        for (std::size_t i = 0; i < wire.size(); ++i)
            if (wire[i] < 0 && ++seen == nth)
                return int (i);
        return -1;
    };
    const auto channelBetween = [&] (int channel, int from, int to) {
        return std::count (wire.begin() + from, to < 0 ? wire.end() : wire.begin() + to, channel);
    };
    const auto readUntil = [&] (const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (! done() && std::chrono::steady_clock::now() < deadline)
            for (const auto& e : pair.peer.readEnvelopes (50))
                wire.push_back (e->id() == Id::AUDIO ? int (e->audio().channel()) : -1);
        return done();
    };

    // An older set of three channels with a backlog of seconds, caught
    // while its round encodes channel 2: a round queues each channel's
    // packets once that channel is encoded, so channel 1 has arrived.
    cts.install (buildSlow (3));
    const auto backlog = testSignal (10 * 44100, 44100.0, 0);
    const float* three[] = { backlog.data(), backlog.data(), backlog.data() };
    cts.push (three, 3, int (backlog.size()));
    ASSERT_TRUE (readUntil ([&] { return channelBetween (1, 0, -1) > 0; }));

    auto untaken = cts.install (build (1), ClientToServer::Arming::atArm);
    const auto single = cts.fillingSequence();
    ASSERT_TRUE (cts.releaseOlderSets (single, 10000));
    marker();
    cts.armThrough (single);
    const auto block = testSignal (4096, 48000.0, 1);
    const float* one[] = { block.data() };
    cts.push (one, 1, int (block.size()));
    ASSERT_TRUE (readUntil ([&] {
        const int m = markerAt (1);
        return m >= 0 && std::find (wire.begin() + m, wire.end(), 0) != wire.end();
    }));
    EXPECT_EQ (channelBetween (2, markerAt (1), -1), 0) << "a packet of the older set followed the ARM";

    // A newer set of two channels, filled before its ARM and left unarmed
    // for two rounds of "CTS" that found it.
    untaken = cts.install (build (2), ClientToServer::Arming::atArm);
    const auto pair2 = cts.fillingSequence();
    const float* two[] = { block.data(), block.data() };
    cts.push (two, 2, int (block.size()));
    ASSERT_TRUE (cts.releaseOlderSets (pair2, 10000));
    const auto rounds = cts.getRoundsRun();
    ASSERT_TRUE (waitFor ([&] { return cts.getRoundsRun() >= rounds + 2; }, 10000));
    marker();
    cts.armThrough (pair2);
    readUntil ([&] { return markerAt (2) >= 0 && channelBetween (1, markerAt (2), -1) > 0; });
    ASSERT_GE (markerAt (2), 0);
    EXPECT_EQ (channelBetween (1, markerAt (1), markerAt (2)), 0) << "a packet of the new set preceded its ARM";
    EXPECT_GT (channelBetween (1, markerAt (2), -1), 0) << "the new set sent nothing once armed";

    pair.peer.closePeer();
    sender->setConnected (false);
    sender->stop();
}
