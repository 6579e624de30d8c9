#include "MainProcessor.h"
#include "MessagePump.h"
#include "WebStandInProcess.h"
#include "WebTestSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>

using namespace rkw;
using namespace rkw::test;

#if defined(__SANITIZE_ADDRESS__)
// A forced unwind leaves the guard zones of the frames it unwound marked (it
// passes no hook of the sanitizer's, as a thrown exception does); the next
// call on that thread that does not return (a clean-up resuming the unwind)
// first has the sanitizer clear the stack, whose own record of the alternate
// signal stack can land in such a zone: a report of the sanitizer's own write,
// never of ours.
extern "C" const char* __asan_default_suppressions();
extern "C" const char* __asan_default_suppressions()
{
    return "interceptor_via_fun:__asan_handle_no_return\n";
}
#endif

namespace
{
// Runs body on a thread of its own, waits until it is inside (waitUntilInside
// returns true), then cancels the thread the way JUCE stops a thread that
// outlived its time-out (a pool that gives up on a job, an audio device that
// stops its callback thread). Returns whether the thread got inside and
// ended cancelled.
bool cancelledWhileRunning (std::function<void()>& body, const std::function<bool()>& waitUntilInside)
{
    pthread_t thread;
    if (pthread_create (
            &thread, nullptr,
            [] (void* job) -> void* {
                (*static_cast<std::function<void()>*> (job))();
                return nullptr;
            },
            &body)
        != 0)
        return false;
    const bool inside = waitUntilInside();
    // Cancelled either way: the body uses the caller's objects.
    pthread_cancel (thread);
    void* result = nullptr;
    pthread_join (thread, &result);
    return inside && result == PTHREAD_CANCELED;
}

// Holds its caller, once, where a slow host or site would: at a point where
// cancellation can land. Later calls (a job's own failure handling) return
// at once.
std::function<void()> holdOnce (juce::WaitableEvent& reached)
{
    auto held = std::make_shared<std::atomic<bool>> (false);
    return [&reached, held] {
        if (held->exchange (true))
            return;
        reached.signal();
        for (;;)
            ::pause();
    };
}

// A web job on a recorder of its own, held in its first status callback.
struct HeldJob
{
    HeldJob()
    {
        target.setConnectionStatus = [hold = holdOnce (reached)] (const juce::String&) { hold(); };
        target.setAccountStatus = [hold = holdOnce (reached)] (const juce::String&) { hold(); };
    }

    JobRecorder recorder;
    WebJobs::Target target = recorder.target();
    juce::WaitableEvent reached;
};

// A host whose clock holds the block that reads it: the audio thread inside
// processBlock, as when the host's audio device stops that thread by force.
class HoldingPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        hold();
        PositionInfo info;
        info.setTimeInSamples (0);
        return info;
    }

    juce::WaitableEvent reached;

private:
    std::function<void()> hold = holdOnce (reached);
};
}

// A catch-all that swallowed the cancellation would end the whole process
// ("exception not rethrown"): the host with it.
TEST (WebJobCancellation, AThreadCancelledInsideAJobOrABlockEndsAloneAndTheProcessLivesOn)
{
    const WebService closedSite (configFor ("http://127.0.0.1:" + juce::String (closedLoopbackPort()) + "/", serviceCredential));
    HeldJob logIn, account;

    WebStandInProcess silentSite (scriptWith ({}, R"("routes": { "servers": { "hang": true } })"));
    ASSERT_TRUE (silentSite.isRunning());
    // Longer than any wait of the test: the request is still waiting when it is cancelled.
    const WebService silentWeb (configFor (silentSite.baseUrl(), serviceCredential, 120000));
    JobRecorder serverList;
    const auto serverListTarget = serverList.target();

    MainProcessor processor;
    HoldingPlayHead clock;
    processor.setPlayHead (&clock);
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    juce::MidiBuffer midi;

    struct Row
    {
        const char* name;
        std::function<void()> body;              // runs on the thread that is cancelled
        std::function<bool()> waitUntilInside;   // true once the body waits where the cancellation lands
    };
    Row rows[] = {
        { "log-in", [&] { WebJobs::logIn (logIn.target, closedSite); }, [&] { return logIn.reached.wait (failAfterMs); } },
        { "account creation", [&] { WebJobs::createAccount (account.target, closedSite, userEmail); },
          [&] { return account.reached.wait (failAfterMs); } },
        { "server list", [&] { WebJobs::fetchServerList (serverListTarget, silentWeb); },
          [&] { return pumpUntil ([&] { return ! silentSite.requests().empty(); }, failAfterMs); } },
        { "audio block", [&] { processor.processBlock (block, midi); }, [&] { return clock.reached.wait (failAfterMs); } },
    };
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // A swallowed cancellation aborts before any failure is printed.
        std::fprintf (stderr, "cancelling the thread inside the %s\n", row.name);
        EXPECT_TRUE (cancelledWhileRunning (row.body, row.waitUntilInside));
    }
    processor.setPlayHead (nullptr);
    processor.releaseResources();
}
