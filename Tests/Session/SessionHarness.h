#pragma once

#include "MachineStall.h"
#include "MainProcessor.h"
#include "MessagePump.h"
#include "RackSimulator.h"
#include "Scenario.h"
#include "SoakSignal.h"
#include "TimelineChecker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rkw::test
{
// Keeps every log line from its construction on (installed over the
// session's own logger, which writes nothing without a file).
class SessionLog : public juce::Logger
{
public:
    SessionLog() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~SessionLog() override
    {
        if (juce::Logger::getCurrentLogger() == this)
            juce::Logger::setCurrentLogger (nullptr);
        // A line being written as the log goes finishes first.
        std::lock_guard<std::mutex> g (lock);
    }

    void logMessage (const juce::String& message) override
    {
        // Notified under the lock, so the log can go as soon as the lock is free.
        std::lock_guard<std::mutex> g (lock);
        lines.push_back (message.trimStart().toStdString());
        wake.notify_all();
    }

    // Waits, without running the message loop, until `count` lines begin
    // with the prefix.
    bool waitForPrefix (const std::string& prefix, int count, int timeoutMs) const
    {
        std::unique_lock<std::mutex> g (lock);
        return wake.wait_for (g, std::chrono::milliseconds (timeoutMs), [&] {
            int n = 0;
            for (const auto& l : lines)
                n += l.rfind (prefix, 0) == 0 ? 1 : 0;
            return n >= count;
        });
    }

    std::vector<std::string> snapshot() const
    {
        std::lock_guard<std::mutex> g (lock);
        return lines;
    }

    bool containsPrefix (const std::string& prefix) const { return countPrefix (prefix) > 0; }

    // Some line holds the text anywhere.
    bool contains (const std::string& part) const
    {
        std::lock_guard<std::mutex> g (lock);
        for (const auto& l : lines)
            if (l.find (part) != std::string::npos)
                return true;
        return false;
    }

    std::string text() const
    {
        std::string out;
        for (const auto& l : snapshot())
            out += l + "\n";
        return out;
    }

    int countPrefix (const std::string& prefix) const
    {
        std::lock_guard<std::mutex> g (lock);
        int n = 0;
        for (const auto& l : lines)
            n += l.rfind (prefix, 0) == 0 ? 1 : 0;
        return n;
    }

private:
    juce::Logger* previous;
    mutable std::mutex lock;
    mutable std::condition_variable wake;
    std::vector<std::string> lines;
};

// Notes a stalled machine (see MachineStall) when a stream's first return
// came so late that the session's local lead, at least half the latency,
// could not cover it: on loopback it comes within milliseconds.
// The session's line for a stream's first return, with the round trip in ms.
inline constexpr const char* measuredRtdPrefix = "measured rtd: ";

inline void noteLateStreamStarts (const SessionLog& log, int latencyMs)
{
    const std::string prefix = measuredRtdPrefix;
    for (const auto& line : log.snapshot())
        if (line.rfind (prefix, 0) == 0)
            if (const int rtd = std::atoi (line.c_str() + prefix.size()); latencyMs > 0 && rtd >= latencyMs / 2)
                MachineStall::note ("a stream's first return came " + std::to_string (rtd) + " ms after GO, with "
                                    + std::to_string (latencyMs) + " ms of latency");
}

// A host transport the tests move by hand.
class TestPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing.load());
        info.setTimeInSamples (position.load());
        return info;
    }

    std::atomic<bool> playing { false };
    std::atomic<std::int64_t> position { 0 };
};

// The test signal: two sines in the audio band (a compressed link filters
// what lies below), together below 0.5, on the 24-bit grid so that a
// lossless 24-bit link carries it exactly.
inline float testSignal (std::int64_t t, int channel)
{
    const double x = 0.23 * std::sin (0.0173 * double (t) + channel) + 0.19 * std::sin (0.0547 * double (t) * (channel + 1) + 0.3);
    const double grid = std::ldexp (1.0, -23);
    return float (std::round (x / grid) * grid);
}

// Drives processBlock in real time on a thread of its own (the host's audio
// thread) while the test thread pumps the message loop. Records the input
// (a signal whose samples name their own time and are never zero) and the
// output of every channel, and per block whether the session reported an
// underflow and its connection state.
class AudioDriver
{
public:
    struct Block
    {
        std::int64_t start = 0;
        int n = 0;
        bool underflow = false;
        int connectionState = 0;
        int bufferState = 0;            // after the block
        bool rebuildPending = false;    // the dry path holds the stream while the link is rebuilt
        double microseconds = 0.0;      // spent in processBlock
        std::chrono::steady_clock::time_point began;   // when processBlock was called

        std::chrono::steady_clock::time_point returned() const
        {
            return began + std::chrono::microseconds (std::int64_t (microseconds));
        }
    };

    AudioDriver (MainProcessor& p, int channels) : processor (p), numChannels (channels) {}
    ~AudioDriver() { stop(); }

    // Block sizes are taken cyclically from the pattern.
    void start (std::vector<int> pattern, double sampleRate, std::int64_t totalSamples)
    {
        blockPattern = std::move (pattern);
        rate = sampleRate;
        total = totalSamples;
        signal = timeline::SoakSignal (sampleRate);
        input.assign (std::size_t (numChannels), {});
        output.assign (std::size_t (numChannels), {});
        blocks.clear();
        blocks.reserve (std::size_t (totalSamples / 16 + 16));
        done = false;
        for (auto& v : input)
            v.reserve (std::size_t (totalSamples));
        for (auto& v : output)
            v.reserve (std::size_t (totalSamples));
        running = true;
        thread = std::thread ([this] { loop(); });
    }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    bool finished() const { return done.load(); }
    std::int64_t samplesDone() const { return produced.load(); }

    // Whether the last block carried the rack's audio throughout: every
    // sample the input `lag` earlier times `gain`. For a hook on the
    // driver's own thread (beforeBlock), which a run can follow until the
    // stream is back.
    bool lastBlockReturned (int lag, float gain, double tolerance = std::ldexp (1.0, -23) / 2) const
    {
        if (blocks.empty())
            return false;
        const auto& b = blocks.back();
        for (int c = 0; c < numChannels; ++c)
            for (auto t = b.start; t < b.start + b.n; ++t)
                if (t < lag || std::abs (output[std::size_t (c)][std::size_t (t)] - gain * input[std::size_t (c)][std::size_t (t - lag)]) > tolerance)
                    return false;
        return true;
    }

    // The first block at or after t whose connection state is `state` (-1: none).
    std::int64_t firstBlockInState (int state, std::int64_t from = 0) const
    {
        for (const auto& b : blocks)
            if (b.start >= from && b.connectionState == state)
                return b.start;
        return -1;
    }

    std::function<void (std::int64_t sample)> beforeBlock;
    std::vector<std::vector<float>> input, output;
    std::vector<Block> blocks;
    bool realTime = true;
    bool bypassed = false;   // the host bypasses every block

private:
    void loop()
    {
        auto startTime = std::chrono::steady_clock::now();
        juce::AudioBuffer<float> buffer (numChannels, 4096);
        juce::MidiBuffer midi;
        std::size_t k = 0;
        std::int64_t t = 0;
        while (running && t < total)
        {
            const int n = int (std::min<std::int64_t> (blockPattern[k++ % blockPattern.size()], total - t));
            if (beforeBlock)
            {
                // What the test makes the host do between blocks (a stall,
                // a reset) is the host's own time: it is not made up.
                const auto before = std::chrono::steady_clock::now();
                beforeBlock (t);
                if (const auto spent = std::chrono::steady_clock::now() - before; spent > std::chrono::milliseconds (5))
                    startTime += spent;
            }
            buffer.setSize (numChannels, n, false, false, true);
            for (int c = 0; c < numChannels; ++c)
                for (int j = 0; j < n; ++j)
                {
                    const float x = signal.sample (t + j, c);
                    buffer.setSample (c, j, x);
                    input[std::size_t (c)].push_back (x);
                }
            const auto underflowsBefore = processor.getSession().getUnderflowBlocks();
            // Whether this block ends a pause the session told the server of.
            const bool endsPause = processor.getSession().getAudioPause() == Session::AudioPause::sent;
            const auto blockStart = std::chrono::steady_clock::now();
            if (bypassed)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
            const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - blockStart;
            auto& session = processor.getSession();
            blocks.push_back ({ t, n, session.getUnderflowBlocks() != underflowsBefore, session.getConnectionState(),
                                session.getBufferState(), session.isLinkRebuildPending(), spent.count(), blockStart });
            for (int c = 0; c < numChannels; ++c)
                for (int j = 0; j < n; ++j)
                    output[std::size_t (c)].push_back (buffer.getSample (c, j));
            t += n;
            produced = t;
            if (realTime)
            {
                // Like a host with buffers to spare, a late block is made up
                // for by a burst: the server's clock ran on meanwhile, and
                // the time lost would drain its queue for good. Only a pause
                // the server was told of stopped its clock: after one the
                // pace carries on from the current time.
                auto due = startTime + std::chrono::microseconds (std::int64_t (double (t) * 1.0e6 / rate));
                const auto now = std::chrono::steady_clock::now();
                if (endsPause && due < now)
                {
                    startTime += now - due;
                    due = now;
                }
                std::this_thread::sleep_until (due);
            }
        }
        done = true;
    }

    MainProcessor& processor;
    int numChannels;
    timeline::SoakSignal signal { 48000.0 };
    std::vector<int> blockPattern;
    double rate = 48000.0;
    std::int64_t total = 0;
    std::atomic<bool> running { false };
    std::atomic<bool> done { false };
    std::atomic<std::int64_t> produced { 0 };
    std::thread thread;
};

using Timeline = timeline::TimelineChecker;

// A transition beginning at sample `from`: silence for up to a lag, then the
// dry input buffered before the link sent (at most a lag), then the rack's
// audio; a few blocks more for where the transition lands in a block.
inline Timeline::Window transitionWindow (std::int64_t from, int lag, const std::string& what, int maxBlock = 512)
{
    return { from, from + 2 * std::int64_t (lag) + 4 * maxBlock, what };
}

// The transitions the session went through on its own, as the blocks saw
// them: every reflow of a connected link (whatever asked for it: a reset, a
// ping that moved, a rebuild) and every stretch in which the dry path held
// the stream while the link was rebuilt.
inline std::vector<Timeline::Window> sessionTransitions (const AudioDriver& driver, int lag)
{
    std::vector<Timeline::Window> windows;
    bool buffering = false;
    std::int64_t rebuildFrom = -1;
    for (const auto& b : driver.blocks)
    {
        const bool nowBuffering = b.connectionState != 0 && b.bufferState == Session::CLIENT_BUFFERING;
        if (nowBuffering && ! buffering)
            windows.push_back (transitionWindow (b.start, lag, "reflow"));
        buffering = nowBuffering;
        if (b.rebuildPending && rebuildFrom < 0)
            rebuildFrom = b.start;
        if (! b.rebuildPending && rebuildFrom >= 0)
        {
            auto w = transitionWindow (b.start, lag, "link rebuild");
            w.from = rebuildFrom;
            windows.push_back (w);
            rebuildFrom = -1;
        }
    }
    if (rebuildFrom >= 0)
        windows.push_back ({ rebuildFrom, std::int64_t (driver.output[0].size()), "link rebuild" });
    return windows;
}

// Checks a recorded run against the timeline rule: the rack's unit applied
// outside the windows (the start window and the session's own transitions
// are always there), and every window followed by returned audio.
inline Timeline checkRun (const AudioDriver& driver, Timeline::Settings settings, const std::vector<Timeline::Window>& windows = {})
{
    settings.channels = int (driver.output.size());
    Timeline checker (
        [&driver] (std::int64_t t, int c) {
            const auto& in = driver.input[std::size_t (c)];
            return t >= 0 && t < std::int64_t (in.size()) ? in[std::size_t (t)] : 0.0f;
        },
        settings);
    for (const auto& w : windows)
        checker.allowWindow (w);
    for (const auto& w : sessionTransitions (driver, settings.lag))
        checker.allowWindow (w);
    std::vector<const float*> channels (driver.output.size());
    for (const auto& b : driver.blocks)
    {
        if (b.start + b.n > std::int64_t (driver.output[0].size()))
            break;
        for (std::size_t c = 0; c < channels.size(); ++c)
            channels[c] = driver.output[c].data() + b.start;
        checker.checkBlock (channels.data(), int (channels.size()), b.start, b.n, b.underflow);
    }
    return checker;
}

// A simulator on loopback with the committed scenario, changed by the test.
inline std::unique_ptr<sim::RackSimulator> startSimulator (const std::function<void (sim::Scenario&)>& change = {})
{
    auto scenario = sim::Scenario::fromFile (sim::Scenario::defaultPath());
    if (change)
        change (scenario);
    auto simulator = std::make_unique<sim::RackSimulator> (scenario);
    simulator->start (0);
    return simulator;
}

// Options that keep tests away from the network: no start-up job.
inline SessionOptions testOptions()
{
    SessionOptions o;
    o.rackReleaseWaitMs = 10;
    // A host pause only where a test makes one: a block late under a
    // sanitizer's load is not a pause.
    o.pauseBlocks = 40;
    return o;
}
}
