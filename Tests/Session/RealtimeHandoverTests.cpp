// What the audio thread hands to other threads, and what they hand to it,
// never makes it wait: transitions leave as records in their order, a full
// record queue is counted and logged, and a reset goes through while "CTS"
// is held inside a round.
#include "SessionRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using namespace rkw;
using namespace rkw::test;
using Id = ClientAudio::msg_base;

namespace
{
struct Rig : SessionRig
{
    Rig() : SessionRig (48000.0, { { "delaySize", 2 }, { "format", 2 }, { "enableIdleTimeout", "no" } }, {}, testOptions())
    {
    }
};

// The order of the transition messages the server received, AUDIO_CMD as
// 100 + its command.
std::vector<int> transitionOrder (const sim::RackSimulator& simulator)
{
    std::vector<int> order;
    for (const auto& m : simulator.recordedMessages())
    {
        switch (m.id())
        {
            case Id::AUDIO_CMD: order.push_back (100 + int (m.envelope->audio_cmd().cmd())); break;
            case Id::CLIENT_INFO:
            case Id::SET_CODEC:
            case Id::START_PLAYBACK:
            case Id::STOP_PLAYBACK:
            case Id::MODIFY_QUEUE_SIZE:
            case Id::PLAYBACK_STATUS: order.push_back (m.id()); break;
            default: break;
        }
    }
    return order;
}

// Holds the "Session" thread inside a job of its own until released (at the
// latest when this goes), so that it takes nothing off its queues meanwhile.
class HeldSessionThread
{
public:
    explicit HeldSessionThread (Session& session)
    {
        auto leaveSignal = leave.get_future().share();
        session.post ([entered = entered, leaveSignal] {
            entered->set_value();
            leaveSignal.wait();
        });
    }
    ~HeldSessionThread() { release(); }

    bool isHeld() { return enteredSignal.wait_for (std::chrono::seconds (5)) == std::future_status::ready; }
    void release()
    {
        if (! released.exchange (true))
            leave.set_value();
    }

private:
    std::shared_ptr<std::promise<void>> entered = std::make_shared<std::promise<void>>();
    std::future<void> enteredSignal = entered->get_future();
    std::promise<void> leave;
    std::atomic<bool> released { false };
};

// Holds the thread that logs a line beginning with the armed text inside
// that call until released; every other line passes.
class GateLog : public juce::Logger
{
public:
    explicit GateLog (std::string armedPrefix) : prefix (std::move (armedPrefix)) { juce::Logger::setCurrentLogger (this); }
    ~GateLog() override
    {
        release();
        if (juce::Logger::getCurrentLogger() == this)
            juce::Logger::setCurrentLogger (nullptr);
    }

    void logMessage (const juce::String& message) override
    {
        if (! message.trimStart().startsWith (prefix))
            return;
        std::unique_lock<std::mutex> g (lock);
        if (! armed || released)
            return;
        held = true;
        changed.notify_all();
        changed.wait (g, [this] { return released; });
    }

    void arm()
    {
        std::lock_guard<std::mutex> g (lock);
        armed = true;
    }

    bool waitUntilHeld (int timeoutMs)
    {
        std::unique_lock<std::mutex> g (lock);
        return changed.wait_for (g, std::chrono::milliseconds (timeoutMs), [this] { return held; });
    }

    void release()
    {
        std::lock_guard<std::mutex> g (lock);
        released = true;
        changed.notify_all();
    }

private:
    juce::String prefix;
    std::mutex lock;
    std::condition_variable changed;
    bool armed = false, held = false, released = false;
};
}

TEST (SessionHandover, TransitionsReachTheServerInTheOrderOfTheBlocks)
{
    Rig rig;
    ASSERT_TRUE (rig.connect());
    AudioDriver driver (*rig.processor, 2);
    std::atomic<bool> play { false };
    driver.beforeBlock = [&] (std::int64_t t) {
        rig.playHead.position = t;
        rig.playHead.playing = play.load();
    };
    driver.start ({ 512 }, 48000.0, 48000 * 60);
    ASSERT_TRUE (pumpUntil ([&] { return rig.session().getBufferState() == Session::CLIENT_PLAYING; }, 10000));
    // A play long enough (in returned audio heard) for the stop to balance
    // the buffers: far more than the ten status ticks it needs.
    play = true;
    ASSERT_TRUE (pumpUntil ([&] { return rig.session().getPlayPositionMs() > 2000.0f; }, 15000));
    play = false;
    const bool balanced =
        pumpUntil ([&] { return rig.simulator->recordedMessages (Id::MODIFY_QUEUE_SIZE).size() == 2; }, 10000);
    driver.stop();
    ASSERT_TRUE (balanced);

    const auto order = transitionOrder (*rig.simulator);
    auto first = [&] (int id) { return std::find (order.begin(), order.end(), id) - order.begin(); };
    const int arm = 100 + ClientAudio::msg_audio_cmd::ARM, go = 100 + ClientAudio::msg_audio_cmd::GO;
    const auto lastArm = std::find (order.rbegin(), order.rend(), arm).base() - order.begin() - 1;
    ASSERT_GE (lastArm, 0);
    ASSERT_LT (std::size_t (lastArm + 2), order.size());
    // The reflow: ARM, CLIENT_INFO, SET_CODEC; then GO once play-out begins.
    EXPECT_EQ (order[std::size_t (lastArm + 1)], Id::CLIENT_INFO);
    EXPECT_EQ (order[std::size_t (lastArm + 2)], Id::SET_CODEC);
    EXPECT_LT (lastArm, first (go));
    // The stop: STOP_PLAYBACK, then the balancing for each channel, then the
    // playing flag.
    const auto stop = first (Id::STOP_PLAYBACK);
    ASSERT_LT (std::size_t (stop + 3), order.size());
    EXPECT_LT (first (Id::START_PLAYBACK), stop);
    EXPECT_EQ (order[std::size_t (stop + 1)], Id::MODIFY_QUEUE_SIZE);
    EXPECT_EQ (order[std::size_t (stop + 2)], Id::MODIFY_QUEUE_SIZE);
    EXPECT_EQ (order[std::size_t (stop + 3)], Id::PLAYBACK_STATUS);

    // Every SET_CODEC names one whole format: the one the setting selects.
    const auto format = StreamFormat::fromSetting (2);
    for (const auto& m : rig.simulator->recordedMessages (Id::SET_CODEC))
    {
        const auto& codec = m.envelope->set_codec();
        EXPECT_EQ (codec.type(), int (format.codecType));
        EXPECT_EQ (codec.depth(), int (format.bitDepth));
        EXPECT_EQ (codec.bit_rate(), int (format.bitRate));
        EXPECT_EQ (codec.sample_rate(), format.sampleRate);
    }
}

TEST (SessionHandover, AFullTransitionQueueIsCountedAndLoggedWhileBlocksGoOn)
{
    Rig rig;
    ASSERT_TRUE (rig.connect());

    // The "Session" thread is held in a job, so no record is taken off.
    HeldSessionThread held (rig.session());
    ASSERT_TRUE (held.isHeld());

    // Every start and every stop of the transport is a transition; far more
    // of them than the queue holds. The blocks run on this thread: any wait
    // inside one would hang here.
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    const int toggles = int (TransitionQueue::capacity);
    for (int i = 0; i < toggles; ++i)
    {
        rig.playHead.playing = i % 2 == 0;
        rig.playHead.position = std::int64_t (i) * 512;
        block.clear();
        rig.processor->processBlock (block, midi);
    }
    const auto dropped = rig.session().getDroppedTransitions();
    held.release();

    EXPECT_GT (dropped, 0u);
    EXPECT_TRUE (pumpUntil ([&] { return rig.log->containsPrefix ("transition queue full, records dropped: "); }, 5000));
    // What did fit still went out, the session still runs.
    EXPECT_TRUE (pumpUntil ([&] { return ! rig.simulator->recordedMessages (Id::STOP_PLAYBACK).empty(); }, 5000));
    EXPECT_EQ (rig.session().getConnectionState(), 2);
}

TEST (SessionHandover, AResetGoesThroughWhileCtsIsHeldInARound)
{
    Rig rig;
    // The first retrieval from a new channel logs its delay from inside the
    // round; the gate, once armed, keeps "CTS" there. Installed while no
    // other thread logs.
    GateLog gate ("C->S, retrieve delayed");
    ASSERT_TRUE (rig.connect());
    AudioDriver driver (*rig.processor, 2);
    driver.start ({ 512 }, 48000.0, 48000 * 60);
    ASSERT_TRUE (pumpUntil ([&] { return rig.session().getBufferState() == Session::CLIENT_PLAYING; }, 10000));

    gate.arm();
    rig.processor->reset();
    const bool held = gate.waitUntilHeld (10000);
    EXPECT_TRUE (held) << "no round reached the new channels";

    // With "CTS" held: another reset returns, and blocks keep being processed.
    auto secondReset = std::async (std::launch::async, [&] { rig.processor->reset(); });
    const bool resetReturned = secondReset.wait_for (std::chrono::seconds (5)) == std::future_status::ready;
    const auto before = driver.samplesDone();
    const bool blocksGoOn = pumpUntil ([&] { return driver.samplesDone() >= before + 48000 / 2; }, 5000);

    gate.release();
    secondReset.wait();
    driver.stop();
    EXPECT_TRUE (resetReturned) << "the reset waited for the round";
    EXPECT_TRUE (blocksGoOn) << "the blocks waited for the round";

    // The session's threads end before the gate goes: released, "CTS" may
    // still be writing a line into it.
    rig.session().disconnectFromServer();
    EXPECT_TRUE (pumpUntil ([&] { return rig.session().getConnectionState() == 0; }, failAfterMs));
    rig.processor.reset();
}

TEST (SessionHandover, AudioThreadLinesAreWrittenByTheSessionThreadAfterAnotherInstanceWent)
{
    // Keeps each line with the thread that wrote it.
    class ThreadLog : public juce::Logger
    {
    public:
        void logMessage (const juce::String& message) override
        {
            std::lock_guard<std::mutex> g (lock);
            lines.emplace_back (message.trimStart().toStdString(), std::this_thread::get_id());
        }
        bool writer (const std::string& line, std::thread::id& id)
        {
            std::lock_guard<std::mutex> g (lock);
            for (const auto& [text, thread] : lines)
                if (text == line)
                {
                    id = thread;
                    return true;
                }
            return false;
        }
        std::mutex lock;
        std::vector<std::pair<std::string, std::thread::id>> lines;
    };

    MainProcessor first (testOptions());
    first.prepareToPlay (48000.0, 512);
    {
        // The later instance owns the process-wide log until it goes.
        MainProcessor second (testOptions());
    }
    ThreadLog log;
    juce::Logger::setCurrentLogger (&log);
    std::thread::id audioThread;
    std::thread audio ([&] {
        audioThread = std::this_thread::get_id();
        first.getSession().logFromAudioThread ("exception, audio thread");
    });
    audio.join();
    std::thread::id writer;
    EXPECT_TRUE (pumpUntil ([&] { return log.writer ("exception, audio thread", writer); }, 5000));
    EXPECT_NE (writer, audioThread);
    juce::Logger::setCurrentLogger (nullptr);
}

// A block that comes while the "Session" thread has yet to send a pause the
// timer saw ends that pause unsent. Were its RESUME to leave first, the
// PAUSE behind it would leave the server paused for good while the host
// plays on.
TEST (SessionHandover, ABlockBeforeAPauseIsSentEndsItUnsent)
{
    Rig rig;
    ASSERT_TRUE (rig.connect());
    const auto pausesAndResumes = [&] {
        std::string sequence;
        for (const auto& m : rig.simulator->recordedMessages (Id::AUDIO_CMD))
        {
            const auto cmd = m.envelope->audio_cmd().cmd();
            sequence += cmd == ClientAudio::msg_audio_cmd::PAUSE ? "P" : cmd == ClientAudio::msg_audio_cmd::RESUME ? "R" : "";
        }
        return sequence;
    };
    {
        AudioDriver driver (*rig.processor, 2);
        driver.start ({ 512 }, 48000.0, 48000 * 60);
        ASSERT_TRUE (pumpUntil ([&] { return rig.session().getBufferState() == Session::CLIENT_PLAYING; }, failAfterMs));
        driver.stop();
    }

    // The host stops; the "Session" thread is held, so the pause the timer
    // sees waits to be sent.
    HeldSessionThread held (rig.session());
    ASSERT_TRUE (held.isHeld());
    const bool seen = pumpUntil ([&] { return rig.session().getAudioPause() == Session::AudioPause::seen; }, failAfterMs);
    if (seen)
    {
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        block.clear();
        rig.processor->processBlock (block, midi);
    }
    held.release();
    ASSERT_TRUE (seen);
    EXPECT_EQ (rig.session().getAudioPause(), Session::AudioPause::none);

    // The host plays on, then really stops: that pause is the one sent.
    AudioDriver driver (*rig.processor, 2);
    driver.start ({ 512 }, 48000.0, 48000 * 60);
    ASSERT_TRUE (rig.reach (driver, 24000));
    const auto before = pausesAndResumes();
    const auto pausesBefore = std::count (before.begin(), before.end(), 'P');
    driver.stop();
    ASSERT_TRUE (rig.simulator->waitFor ([&] {
        const auto s = pausesAndResumes();
        return std::count (s.begin(), s.end(), 'P') > pausesBefore;
    }, failAfterMs));
    EXPECT_EQ (pausesAndResumes(), "P");
    EXPECT_EQ (rig.log->countPrefix ("audio pause"), 1);
}

// A host that stops its transport and then its blocks: the stop's messages
// (STOP_PLAYBACK, the balancing, PLAYBACK_STATUS) wait in the transition
// queue while the "Session" thread is busy, and the PAUSE that the missing
// blocks bring must leave behind them, not overtake them.
TEST (SessionHandover, APauseAfterAStopLeavesBehindEveryMessageOfTheStop)
{
    Rig rig;
    ASSERT_TRUE (rig.connect());
    AudioDriver driver (*rig.processor, 2);
    std::atomic<bool> stopRequested { false };
    std::atomic<std::int64_t> stoppedAt { -1 };
    driver.beforeBlock = [&] (std::int64_t t) {
        rig.playHead.position = t;
        const bool stop = stopRequested.load();
        rig.playHead.playing = ! stop;
        if (stop && stoppedAt.load() < 0)
            stoppedAt = t;
    };
    driver.start ({ 512 }, 48000.0, 48000 * 60);
    ASSERT_TRUE (pumpUntil ([&] {
        return rig.session().getBufferState() == Session::CLIENT_PLAYING
            && ! rig.simulator->recordedMessages (Id::START_PLAYBACK).empty();
    }, failAfterMs));

    HeldSessionThread held (rig.session());
    ASSERT_TRUE (held.isHeld());
    stopRequested = true;
    // The stopped block and one more, then no blocks: the host pauses.
    ASSERT_TRUE (pumpUntil ([&] { return stoppedAt.load() >= 0 && driver.samplesDone() > stoppedAt.load() + 512; }, failAfterMs));
    driver.stop();
    const bool seen = pumpUntil ([&] { return rig.session().getAudioPause() != Session::AudioPause::none; }, failAfterMs);
    held.release();
    ASSERT_TRUE (seen) << "the pause was not seen";

    const int pause = 100 + ClientAudio::msg_audio_cmd::PAUSE;
    auto after = [] (const std::vector<int>& order, int id, std::ptrdiff_t from) {
        const auto at = std::find (order.begin() + std::min<std::ptrdiff_t> (from + 1, std::ptrdiff_t (order.size())), order.end(), id);
        return at == order.end() ? std::ptrdiff_t (-1) : at - order.begin();
    };
    auto lastStart = [] (const std::vector<int>& order) {
        const auto at = std::find (order.rbegin(), order.rend(), int (Id::START_PLAYBACK));
        return at == order.rend() ? std::ptrdiff_t (-1) : std::ptrdiff_t (order.rend() - at - 1);
    };
    ASSERT_TRUE (rig.simulator->waitFor ([&] {
        const auto order = transitionOrder (*rig.simulator);
        const auto start = lastStart (order);
        const auto stop = after (order, Id::STOP_PLAYBACK, start);
        return start >= 0 && after (order, pause, start) >= 0 && stop >= 0 && after (order, Id::PLAYBACK_STATUS, stop) >= 0;
    }, failAfterMs)) << "the stop's messages or the PAUSE never arrived";

    const auto order = transitionOrder (*rig.simulator);
    const auto start = lastStart (order);
    const auto stop = after (order, Id::STOP_PLAYBACK, start);
    const auto status = after (order, Id::PLAYBACK_STATUS, stop);
    const auto paused = after (order, pause, start);
    std::string seenOrder;
    for (auto i = std::size_t (start); i < order.size(); ++i)
        seenOrder += std::to_string (order[i]) + " ";
    EXPECT_LT (stop, paused) << "STOP_PLAYBACK after the PAUSE: " << seenOrder;
    EXPECT_LT (status, paused) << "PLAYBACK_STATUS after the PAUSE: " << seenOrder;
    for (auto i = std::size_t (stop); i < order.size(); ++i)
    {
        if (order[i] == Id::MODIFY_QUEUE_SIZE)
            EXPECT_LT (std::ptrdiff_t (i), paused) << "a balancing after the PAUSE: " << seenOrder;
    }
    EXPECT_EQ (rig.log->countPrefix ("audio pause"), 1);
}
