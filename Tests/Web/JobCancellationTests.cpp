#include "WebTestSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>

using namespace rkw;
using namespace rkw::test;

namespace
{
// Runs body on a thread of its own, waits until it has reached `reached`, then
// cancels the thread the way JUCE stops a thread that outlived its time-out
// (a pool that gives up on a job). Returns whether the thread ended cancelled.
bool cancelledWhileRunning (std::function<void()>& body, juce::WaitableEvent& reached)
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
    if (! reached.wait (10000))
        return false;
    pthread_cancel (thread);
    void* result = nullptr;
    pthread_join (thread, &result);
    return result == PTHREAD_CANCELED;
}

// A status callback that holds the job, once, where a slow host or site
// would: inside the job, at a point where cancellation can land. Later calls
// (a job's own failure handling) return at once.
std::function<void (const juce::String&)> holdAt (juce::WaitableEvent& reached)
{
    auto held = std::make_shared<std::atomic<bool>> (false);
    return [&reached, held] (const juce::String&) {
        if (held->exchange (true))
            return;
        reached.signal();
        for (;;)
            ::pause();
    };
}
}

// A job that swallowed the cancellation in its catch-all would end the whole
// process ("exception not rethrown"): the host with it.
TEST (WebJobCancellation, AJobThreadCancelledMidJobEndsAloneAndTheProcessLivesOn)
{
    const auto base = "http://127.0.0.1:" + juce::String (closedLoopbackPort()) + "/";
    const WebService web (configFor (base, serviceCredential));
    struct Row
    {
        const char* name;
        std::function<void (const WebJobs::Target&)> job;
    };
    const Row rows[] = {
        { "log-in", [&] (const WebJobs::Target& t) { WebJobs::logIn (t, web); } },
        { "account creation", [&] (const WebJobs::Target& t) { WebJobs::createAccount (t, web, userEmail); } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        JobRecorder recorder;
        auto target = recorder.target();
        juce::WaitableEvent reached;
        target.setConnectionStatus = holdAt (reached);
        target.setAccountStatus = holdAt (reached);
        std::function<void()> body = [&] { row.job (target); };
        EXPECT_TRUE (cancelledWhileRunning (body, reached));
    }
}
