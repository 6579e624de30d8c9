// The session's threads meeting each other while audio streams: the host's
// audio thread, the message thread, a host thread that resets, the
// "Session" thread and the socket threads. Built to run under
// ThreadSanitizer, so it asserts only on what happens, never on how fast.
#include "SessionHarness.h"

#include "UserSettings.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace rkw;
using namespace rkw::test;
using Id = ClientAudio::msg_base;

namespace
{
// Generous bounds: a step that needs more than this has hung.
constexpr int stepTimeoutMs = 20000;

void setSettings (std::initializer_list<std::pair<const char*, juce::var>> values)
{
    UserSettings settings;
    for (const auto& [key, value] : values)
        settings.setValue (key, value);
}

// The host's audio thread: 512-sample blocks paced loosely at the sample
// rate (after a stall it carries on from the current time instead of
// catching up). It counts the non-silent output samples of each phase the
// test steps through, and any sample that is not a finite number in range.
class HostAudioThread
{
public:
    static constexpr int numPhases = 8;
    static constexpr int blockSize = 512;

    HostAudioThread (MainProcessor& p, TestPlayHead& head, double sampleRate)
        : processor (p), playHead (head), rate (sampleRate)
    {
    }

    ~HostAudioThread() { stop(); }

    void start()
    {
        running = true;
        thread = std::thread ([this] { loop(); });
    }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    void enterPhase (int p) { phase.store (p); }
    std::int64_t nonSilent (int p) const { return nonSilentSamples[std::size_t (p)].load(); }
    std::int64_t blocks() const { return blocksDone.load(); }
    std::int64_t badSamples() const { return bad.load(); }

    std::atomic<bool> rolling { false };

private:
    void loop()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::microseconds (std::int64_t (double (blockSize) * 1.0e6 / rate));
        auto due = std::chrono::steady_clock::now();
        std::int64_t t = 0;
        while (running)
        {
            // A block counts for the phase it began in.
            const auto blockPhase = std::size_t (phase.load());
            playHead.position = t;
            playHead.playing = rolling.load();
            for (int c = 0; c < 2; ++c)
                for (int j = 0; j < blockSize; ++j)
                    buffer.setSample (c, j, testSignal (t + j, c));
            processor.processBlock (buffer, midi);

            std::int64_t loud = 0, wrong = 0;
            for (int c = 0; c < 2; ++c)
                for (int j = 0; j < blockSize; ++j)
                {
                    const float y = buffer.getSample (c, j);
                    loud += y != 0.0f ? 1 : 0;
                    wrong += std::isfinite (y) && std::abs (y) <= 1.0f ? 0 : 1;
                }
            nonSilentSamples[blockPhase] += loud;
            bad += wrong;
            t += blockSize;
            ++blocksDone;

            due += period;
            const auto now = std::chrono::steady_clock::now();
            if (due < now - std::chrono::milliseconds (100))
                due = now;
            std::this_thread::sleep_until (due);
        }
    }

    MainProcessor& processor;
    TestPlayHead& playHead;
    const double rate;
    std::atomic<bool> running { false };
    std::atomic<int> phase { 0 };
    std::array<std::atomic<std::int64_t>, numPhases> nonSilentSamples {};
    std::atomic<std::int64_t> blocksDone { 0 };
    std::atomic<std::int64_t> bad { 0 };
    std::thread thread;
};

// Runs a job on a thread of its own (a host calling in from outside the
// message thread) while the message loop keeps being pumped.
bool runOnOtherThread (const std::function<void()>& job)
{
    std::atomic<bool> done { false };
    std::thread other ([&] {
        job();
        done = true;
    });
    const bool finished = pumpUntil ([&] { return done.load(); }, stepTimeoutMs);
    other.join();
    return finished;
}
}

TEST (SessionThreads, StreamingSurvivesResetTransportDisconnectReconnectAndDestruction)
{
    setSettings ({ { "delaySize", 2 }, { "format", 2 }, { "enableIdleTimeout", "no" } });
    auto simulator = startSimulator ([] (sim::Scenario& s) { s.immediatePacing = true; });
    auto processor = std::make_unique<MainProcessor> (testOptions());
    TestPlayHead playHead;
    processor->setPlayHead (&playHead);
    processor->prepareToPlay (48000.0, HostAudioThread::blockSize);
    auto& session = processor->getSession();
    SessionLog log;
    // Whatever ends the test, a late stream start is noted (the processor
    // may be gone by then, so the latency is taken now).
    struct LateStarts
    {
        ~LateStarts() { noteLateStreamStarts (log, latencyMs); }
        SessionLog& log;
        int latencyMs;
    } lateStarts { log, int (session.getLatencySamples() * 1000.0 / 48000.0) };

    // What an editor polls on the message thread while the rest runs.
    auto poll = [&] {
        (void) session.getConnectionStatusText();
        (void) session.getBufferState();
        (void) session.getLatencySamples();
        (void) session.getRtdDelayMs();
        (void) session.getPositionLevels (0);
        (void) session.getEquipList();
    };
    auto pumpWhile = [&] (const std::function<bool()>& until) {
        return pumpUntil ([&] {
            poll();
            return until();
        }, stepTimeoutMs);
    };
    auto connect = [&] {
        if (! simulator->waitUntilFree (stepTimeoutMs))
            return false;
        if (! session.connectToServer ("127.0.0.1", simulator->port(), 3000))
            return false;
        session.setConnectionStatusText ("Connected");
        return pumpWhile ([&] { return session.getConnectionState() == 2; });
    };

    HostAudioThread host (*processor, playHead, 48000.0);
    // The dry delayed input is not silent either, so audio counts as returned
    // only once the rack has run it and sent packets since the call, and the
    // session plays what comes back.
    auto returnedIn = [&] (int phase) {
        const auto sentBefore = simulator->audioStats().packetsSent;
        return pumpWhile ([&] {
            const auto stats = simulator->audioStats();
            return stats.processed > 8 * HostAudioThread::blockSize && stats.packetsSent > sentBefore
                && session.getBufferState() == rkw::Session::CLIENT_PLAYING
                && host.nonSilent (phase) > 8 * HostAudioThread::blockSize;
        });
    };
    auto blocksPass = [&] (std::int64_t n) {
        const auto from = host.blocks();
        return pumpWhile ([&] { return host.blocks() >= from + n; });
    };

    ASSERT_TRUE (connect());
    host.start();

    // Streaming: the rack's audio comes back.
    ASSERT_TRUE (returnedIn (0)) << "no audio came back";
    EXPECT_GT (simulator->audioStats().processed, 0);

    // A host thread resets mid-stream; the stream is armed again and returns.
    ASSERT_TRUE (runOnOtherThread ([&] { processor->reset(); }));
    host.enterPhase (1);
    ASSERT_TRUE (returnedIn (1)) << "no audio after the reset";

    // Transport start and stop. A stop balances the buffers only after the
    // status timer has seen enough playing ticks, so a slow run rolls again.
    for (std::size_t round = 1; round <= 3 && ! log.containsPrefix ("filtered rtd: "); ++round)
    {
        host.enterPhase (2);
        host.rolling = true;
        ASSERT_TRUE (pumpWhile ([&] { return simulator->recordedMessages (Id::START_PLAYBACK).size() >= round; }));
        ASSERT_TRUE (blocksPass (100));
        host.enterPhase (3);
        host.rolling = false;
        ASSERT_TRUE (pumpWhile ([&] { return simulator->recordedMessages (Id::STOP_PLAYBACK).size() >= round; }));
        ASSERT_TRUE (blocksPass (20));
    }
    EXPECT_TRUE (log.containsPrefix ("filtered rtd: ")) << "no stop balanced the buffers";

    // The user disconnects mid-stream; the audio thread carries on.
    host.enterPhase (4);
    session.disconnectFromServer();
    ASSERT_TRUE (pumpWhile ([&] { return log.countPrefix ("connection lost complete") == 1; }));
    EXPECT_EQ (session.getConnectionState(), 0);
    ASSERT_TRUE (blocksPass (30));

    // Reconnect: the stream starts over and returns (counted from the
    // connection on, since the dry delayed input plays until then).
    ASSERT_TRUE (connect());
    host.enterPhase (5);
    ASSERT_TRUE (returnedIn (5)) << "no audio after the reconnect";

    // The server drops the connection while a host thread resets.
    host.enterPhase (6);
    ASSERT_TRUE (runOnOtherThread ([&] {
        simulator->closeConnection();
        processor->reset();
    }));
    ASSERT_TRUE (pumpWhile ([&] { return log.countPrefix ("connection lost complete") == 2; }));
    EXPECT_EQ (session.getConnectionState(), 0);
    ASSERT_TRUE (blocksPass (30));

    // Connected once more, then the host stops its audio and deletes the
    // plug-in with the connection open.
    ASSERT_TRUE (connect());
    host.enterPhase (7);
    ASSERT_TRUE (returnedIn (7)) << "no audio after the second reconnect";
    host.stop();
    EXPECT_EQ (host.badSamples(), 0);
    processor.reset();
    EXPECT_TRUE (simulator->waitUntilFree (stepTimeoutMs));
}
