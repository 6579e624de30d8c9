/*
 * Measures how long the message thread is held up while a processor is deleted on another thread,
 * as some hosts do. Each repetition deletes one idle processor and then one whose web request
 * hangs on a local server that never answers. deleteOnHostThread() runs the deletion on a second
 * thread while the calling thread, which must be the message thread, times markers posted to its
 * own queue. The figures of all repetitions are gathered first and printed as medians and worst
 * cases at the end.
 */
#include "TeardownParking.h"

#include "MainProcessor.h"
#include "MessagePump.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace rkw::bench
{
namespace
{
using Clock = std::chrono::steady_clock;

double msBetween (Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli> (to - from).count();
}

// Sorts its own copy, so the caller's order is kept; an even count gives the upper of the two
// middle values.
double medianOf (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// A web server that takes every connection and never answers: the request
// stays in flight until the session gives it up.
class SilentWebServer
{
public:
    // Port 0 lets the system choose a free port. If the listener cannot be set up, no thread
    // starts and run() leaves out the web half.
    SilentWebServer()
    {
        if (! listener.createListener (0, "127.0.0.1"))
            return;
        acceptor = std::thread ([this] {
            while (! stopping.load())
            {
                // The wait is limited to 50 ms so that the destructor's request to stop is noticed
                // soon even when no client connects.
                if (listener.waitUntilReady (true, 50) != 1)
                    continue;
                if (auto* socket = listener.waitForNextConnection())
                {
                    // Kept open on purpose: destroying the socket would close the connection and
                    // end the request that should stay in flight.
                    held.emplace_back (socket);
                    accepted.fetch_add (1);
                }
            }
        });
    }

    // The thread uses the listener and the held sockets, so it must have ended before the members
    // are destroyed.
    ~SilentWebServer()
    {
        stopping.store (true);
        if (acceptor.joinable())
            acceptor.join();
    }

    bool isListening() const { return listener.getBoundPort() > 0; }
    juce::String url() const { return "http://127.0.0.1:" + juce::String (listener.getBoundPort()) + "/"; }
    int connections() const { return accepted.load(); }

private:
    juce::StreamingSocket listener;
    std::vector<std::unique_ptr<juce::StreamingSocket>> held;   // acceptor thread
    std::atomic<int> accepted { 0 };
    std::atomic<bool> stopping { false };
    std::thread acceptor;
};

struct Teardown
{
    double parkedMs = 0;     // the message thread's longest stretch without answering
    double deletionMs = 0;   // the deletion on the host's thread
};

// Deletes the processor on a thread of its own while this thread, the
// message thread, answers a marker after another; the longest wait for one
// is the longest the message thread was held.
Teardown deleteOnHostThread (std::unique_ptr<MainProcessor> processor)
{
    std::atomic<bool> done { false };
    Teardown result;
    std::thread host ([&] {
        const auto start = Clock::now();
        processor.reset();
        result.deletionMs = msBetween (start, Clock::now());
        done.store (true);
    });
    double longest = 0;
    while (! done.load())
    {
        // Shared with the posted marker, which may still run after the 60 s limit, when this pass
        // of the loop is over.
        auto answered = std::make_shared<std::atomic<bool>> (false);
        const auto posted = Clock::now();
        juce::MessageManager::callAsync ([answered] { answered->store (true); });
        test::spinUntil ([&] { return answered->load(); }, 60000);
        longest = std::max (longest, msBetween (posted, Clock::now()));
    }
    // deletionMs is written by the other thread, so the result is returned only after the join.
    host.join();
    result.parkedMs = longest;
    return result;
}
}

void TeardownParking::run (int repetitions)
{
    SilentWebServer server;
    std::vector<double> idleParked, idleDeletion, webParked, webDeletion;
    int webInFlight = 0;
    for (int i = 0; i < repetitions; ++i)
    {
        rkw::SessionOptions options;
        options.rackReleaseWaitMs = 10;
        {
            auto processor = std::make_unique<MainProcessor> (options);
            test::pumpFor (20);
            const auto t = deleteOnHostThread (std::move (processor));
            idleParked.push_back (t.parkedMs);
            idleDeletion.push_back (t.deletionMs);
        }
        if (! server.isListening())
            continue;
        ::setenv ("RACKWEAVE_WEB_URL", server.url().toRawUTF8(), 1);
        ::setenv ("RACKWEAVE_WEB_CREDENTIAL", "bench:bench", 1);
        {
            auto processor = std::make_unique<MainProcessor> (options);
            // Connections from earlier repetitions stay counted, so this request is recognised by
            // a rise above the count taken before it.
            const int before = server.connections();
            processor->getSession().requestServerList();
            // The deletion is measured even if the request has not arrived within 10 s;
            // webInFlight lets the summary say in how many runs it did.
            if (test::pumpUntil ([&] { return server.connections() > before; }, 10000))
                ++webInFlight;
            const auto t = deleteOnHostThread (std::move (processor));
            webParked.push_back (t.parkedMs);
            webDeletion.push_back (t.deletionMs);
        }
        ::unsetenv ("RACKWEAVE_WEB_URL");
        ::unsetenv ("RACKWEAVE_WEB_CREDENTIAL");
    }

    const auto line = [] (const char* what, const std::vector<double>& parked, const std::vector<double>& deletion) {
        // Without a listening server the web figures are empty, and max_element would give nothing
        // to dereference.
        if (parked.empty())
            return;
        // The goal is judged on the worst run: 20, 30 and 120 ms have a median of 30 ms but do not
        // meet it.
        const double worst = *std::max_element (parked.begin(), parked.end());
        std::printf ("  %-28s message thread held %7.2f ms median, %7.2f ms longest (goal: under 100 ms: %s); "
                     "the deletion took %8.2f ms median (baseline: holding it throughout)\n",
                     what, medianOf (parked), worst, worst < 100.0 ? "met" : "NOT met", medianOf (deletion));
    };
    std::printf ("\nDeleting a processor on a host's thread, median of %d:\n", repetitions);
    line ("idle:", idleParked, idleDeletion);
    line ("a web request in flight:", webParked, webDeletion);
    if (! webParked.empty() && webInFlight < (int) webParked.size())
        std::printf ("  (the request reached the silent server in %d of %d runs)\n", webInFlight, (int) webParked.size());
}
}
