/*
 * Measures how long two threads are held up when a file tree status reaches the store. Each status
 * is posted to a job queue with a thread of its own, while the caller pumps the message loop until
 * the store's broadcast has come back. Around each arrival a probe times the wait on the queue and
 * a timer times the lateness of the message thread; both keep their worst value from start() to
 * stop(). Floors for the figures come from rounds without a status and from merging on a separate
 * thread.
 */
#include "StatusArrival.h"

#include "CFSMgr.h"
#include "Envelope.h"
#include "FileTreeComp.h"
#include "MessagePump.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

double msSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// The session's job queue and its thread.
struct SessionQueue
{
    // Members are built in the order they are declared, so the guard holds the queue open before
    // the thread calls run(). Without it run() would return at once on the empty queue.
    SessionQueue() : guard (jobs.get_executor()), thread ([this] { jobs.run(); }) {}
    ~SessionQueue()
    {
        guard.reset();
        jobs.stop();
        // A std::thread still joinable when destroyed ends the process. After stop() the thread
        // finishes the job it is in and leaves the queued ones unrun.
        thread.join();
    }

    boost::asio::io_context jobs;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> guard;
    std::thread thread;
};

// Posts a job every half millisecond and keeps the longest a job waited
// before it ran.
class QueueProbe
{
public:
    explicit QueueProbe (boost::asio::io_context& j) : jobs (j) {}

    void start()
    {
        // sent and answered run on from round to round: stop() returns with the two equal, so they
        // need no reset.
        longestUs = 0;
        running = true;
        thread = std::thread ([this] {
            while (running.load())
            {
                const auto posted = Clock::now();
                boost::asio::post (jobs, [this, posted] {
                    const auto waited = (long long) (msSince (posted) * 1000.0);
                    // Raises the maximum without a lock: a failed exchange reloads seen and the
                    // test is made again. Waits of 300, 1200 and 700 us leave 1200.
                    for (auto seen = longestUs.load(); waited > seen && ! longestUs.compare_exchange_weak (seen, waited);)
                    {
                    }
                    ++answered;
                });
                ++sent;
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            }
        });
    }

    // Waits for every probe posted to have run; the longest wait in ms.
    double stop()
    {
        running = false;
        // Once the posting thread has ended, sent is final and the loop below has a fixed target.
        // The jobs hold this, so the probe has to outlive them.
        thread.join();
        while (answered.load() < sent.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return (double) longestUs.load() / 1000.0;
    }

private:
    boost::asio::io_context& jobs;
    std::thread thread;
    std::atomic<bool> running { false };
    std::atomic<long long> longestUs { 0 };
    std::atomic<long long> sent { 0 }, answered { 0 };
};

// A 5 ms timer on the message thread; how late its calls came at most.
class LateTimer : private juce::Timer
{
public:
    static constexpr int periodMs = 5;

    void start()
    {
        longestMs = 0.0;
        last = Clock::now();
        startTimer (periodMs);
    }
    double stop()
    {
        stopTimer();
        // The gap still open since the last call counts too, so a stall that lasts up to stop() is
        // seen. A longest gap of 42 ms gives 37; one under 5 ms gives 0.
        return std::max (0.0, std::max (longestMs, msSince (last)) - periodMs);
    }

private:
    void timerCallback() override
    {
        longestMs = std::max (longestMs, msSince (last));
        last = Clock::now();
    }

    Clock::time_point last;
    double longestMs = 0.0;
};

// The SOURCE tab's refresh every 250 ms.
class TabRefresh : private juce::Timer
{
public:
    explicit TabRefresh (std::function<void()> r) : refresh (std::move (r)) {}
    void start() { startTimer (250); }
    void stop() { stopTimer(); }

private:
    void timerCallback() override { refresh(); }
    std::function<void()> refresh;
};

// Counts the store's "file tree updated" broadcasts: one per status handled.
struct TreeUpdates : juce::ActionListener
{
    explicit TreeUpdates (rkw::CFSMgr& m) : manager (m) { manager.addActionListener (this); }
    ~TreeUpdates() override { manager.removeActionListener (this); }
    void actionListenerCallback (const juce::String& message) override
    {
        if (message == rkw::CFSMgr::fileTreeUpdatedMessage)
            ++count;
    }

    rkw::CFSMgr& manager;
    int count = 0;
};

rkw::EnvelopePtr statusMessage (const std::string& xml)
{
    auto e = rkw::makeEnvelope (ClientAudio::msg_base::AUDIO_FILE_STATUS);
    e->mutable_audio_file_status()->set_status (xml);
    return e;
}
}

StatusArrival::Figures StatusArrival::measure (const std::string& firstXml, const std::string& secondXml, int repetitions)
{
    Figures figures;
    rkw::CFSMgr manager (nullptr, nullptr);
    TreeUpdates updates (manager);
    SessionQueue session;
    QueueProbe probe (session.jobs);
    LateTimer late;

    juce::Component top;
    FileTreeComp view;
    top.setSize (400, 600);
    top.addAndMakeVisible (view);
    view.setBounds (0, 0, 300, 600);
    view.setTreeLock (manager.getLock());
    TabRefresh tab ([&] {
        view.setTree (manager.getTree());
        manager.getTotalSize();
        view.refresh();
    });

    // As the session hands it on: a job on its queue. Waits for the store's
    // broadcast, then one more refresh of the tab.
    const auto arrive = [&] (const std::string& xml) {
        // Read before the post, so that a quick broadcast can't be missed.
        const int before = updates.count;
        boost::asio::post (session.jobs, [&manager, envelope = statusMessage (xml)] { manager.handleMessage (envelope); });
        rkw::test::pumpUntil ([&] { return updates.count > before; }, 600000);
        // 300 ms is longer than the tab's 250 ms period.
        rkw::test::pumpFor (300);
    };

    tab.start();
    arrive (firstXml);
    tab.stop();

    late.start();
    rkw::test::pumpFor (1000);
    figures.messageFloorMs = late.stop();

    tab.start();
    late.start();
    rkw::test::pumpFor (1000);
    figures.messageIdleMs = late.stop();

    for (int r = 0; r < repetitions; ++r)
    {
        probe.start();
        late.start();
        arrive (r % 2 == 0 ? secondXml : firstXml);
        // Taken before probe.stop(), which blocks this thread until the queue has caught up and
        // would show as lateness.
        figures.messageStallMs = std::max (figures.messageStallMs, late.stop());
        figures.sessionGapMs = std::max (figures.sessionGapMs, probe.stop());
    }
    tab.stop();

    // The same work on another thread, the session thread idle.
    const auto& other = repetitions % 2 == 1 ? firstXml : secondXml;
    for (int r = 0; r < repetitions; ++r)
    {
        juce::ValueTree live;
        {
            const juce::ScopedLock sl (manager.getLock());
            live = manager.getTree().createCopy();
        }
        probe.start();
        std::thread elsewhere ([&] { rkw::CFSMgr::mergeTree (live, juce::ValueTree::fromXml (other)); });
        elsewhere.join();
        figures.sessionFloorMs = std::max (figures.sessionFloorMs, probe.stop());
    }
    return figures;
}
