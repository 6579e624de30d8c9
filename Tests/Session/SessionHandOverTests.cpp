// What the audio thread hands to other threads and back: settings written
// for it elsewhere, the live upload withdrawn while it is being fed, and
// callbacks posted to the message thread that outlive the session.
#include "FakeFileStore.h"
#include "SessionRig.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

using namespace rkw;
using namespace rkw::test;
using Id = ClientAudio::msg_base;

namespace
{
constexpr int stepTimeoutMs = 20000;

// Every rename over a user.xml, with the thread that made it. The settings
// file is always replaced by a rename, so this sees every write of it.
struct SettingsWrites
{
    std::mutex lock;
    std::vector<std::thread::id> threads;

    static SettingsWrites& get()
    {
        static SettingsWrites writes;
        return writes;
    }

    std::size_t count()
    {
        std::lock_guard<std::mutex> g (lock);
        return threads.size();
    }

    std::size_t countOn (std::thread::id id)
    {
        std::lock_guard<std::mutex> g (lock);
        return std::size_t (std::count (threads.begin(), threads.end(), id));
    }
};
}

extern "C" int rename (const char* from, const char* to)
{
    using Rename = int (*) (const char*, const char*);
    static const auto next = reinterpret_cast<Rename> (dlsym (RTLD_NEXT, "rename"));
    const auto length = to != nullptr ? std::strlen (to) : 0;
    if (length >= 8 && std::strcmp (to + length - 8, "user.xml") == 0)
    {
        auto& writes = SettingsWrites::get();
        std::lock_guard<std::mutex> g (writes.lock);
        writes.threads.push_back (std::this_thread::get_id());
    }
    return next (from, to);
}

namespace
{
// Keeps the fake file store alive past the session that writes to it.
struct StoreHolder
{
    std::shared_ptr<FakeFileStore::State> store = std::make_shared<FakeFileStore::State>();
};

struct Rig : StoreHolder, SessionRig
{
    Rig()
        : SessionRig (48000.0, { { "delaySize", 2 }, { "format", 2 }, { "enableIdleTimeout", "no" } }, {}, options (store))
    {
    }

    static SessionOptions options (const std::shared_ptr<FakeFileStore::State>& store)
    {
        auto o = testOptions();
        o.fileStoreFactory = FakeFileStore::factory (store);
        return o;
    }
};

// Runs the message loop until everything posted to it before now has run.
bool drainMessageThread()
{
    auto ran = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([ran] { ran->store (true); });
    return pumpUntil ([&] { return ran->load(); }, stepTimeoutMs);
}
}

TEST (SessionHandOver, TheAudioThreadNeverWritesTheSettings)
{
    Rig rig;
    ASSERT_TRUE (rig.throughGain());
    ASSERT_TRUE (rig.connect());
    AudioDriver driver (*rig.processor, 2);
    std::atomic<std::thread::id> audioThread {};
    // A stop after enough playing ticks balances the buffers and keeps the
    // filtered round trip in the settings.
    driver.beforeBlock = [&] (std::int64_t t) {
        audioThread = std::this_thread::get_id();
        rig.playHead.position = t;
        rig.playHead.playing = t >= 24000 && t < 48000 * 2;
    };
    const auto writesBefore = SettingsWrites::get().count();
    driver.start ({ 512 }, 48000.0, 48000 * 3);
    ASSERT_TRUE (pumpUntil ([&] { return rig.log->containsPrefix ("filtered rtd: "); }, stepTimeoutMs));
    ASSERT_TRUE (pumpUntil ([&] { return driver.finished(); }, stepTimeoutMs));
    driver.stop();
    EXPECT_GT (SettingsWrites::get().count(), writesBefore) << "the round trip was not kept";
    EXPECT_EQ (SettingsWrites::get().countOn (audioThread.load()), 0u);
    EXPECT_EQ (rig.session().getUserSettings().getIntValue ("rtdDelayMs"), rig.session().getRtdDelayMs());
}

TEST (SessionHandOver, ALiveUploadIsWithdrawnWhileTheAudioThreadFeedsIt)
{
    Rig rig;
    ASSERT_TRUE (rig.connect());
    rig.playHead.playing = true;
    AudioDriver driver (*rig.processor, 2);
    driver.beforeBlock = [&] (std::int64_t t) { rig.playHead.position = t; };
    driver.start ({ 64, 512, 128 }, 48000.0, 48000 * 60);
    // Each upload is fed by the audio thread before it is withdrawn and
    // deleted; the withdrawal must wait for a block that uses it.
    constexpr int rounds = 30;
    int fed = 0;
    for (int i = 0; i < rounds; ++i)
    {
        rig.session().startAudioStreamSend();
        auto* upload = rig.store->lastUpload.load();
        ASSERT_NE (upload, nullptr);
        fed += pumpUntil ([&] { return upload->frames.load() > 0; }, stepTimeoutMs) ? 1 : 0;
        // Withdrawn while the audio thread is inside the upload.
        upload->holdNextPush = true;
        ASSERT_TRUE (pumpUntil ([&] { return upload->inPush.load(); }, stepTimeoutMs));
        upload->letGo = true;
        rig.session().finishAudioStreamSend();
        rig.session().clearLiveUploadName();
    }
    driver.stop();
    EXPECT_EQ (fed, rounds);
    EXPECT_EQ (rig.store->uploadsCreated.load(), rounds);
}

TEST (SessionHandOver, CallbacksPostedToTheMessageThreadAfterTheSessionIsGoneAreDropped)
{
    Rig rig;
    ASSERT_TRUE (rig.connect());
    ASSERT_TRUE (drainMessageThread());
    rig.session().startAudioStreamSend();
    ASSERT_NE (rig.store->lastUpload.load(), nullptr);
    const auto completion = rig.store->lastCompletion;
    ASSERT_TRUE (completion);

    // A CONFIGURE handled on the "Session" thread posts its work to the
    // message thread; a logged message behind it shows it was handled. The
    // message loop does not run meanwhile, so the work is still queued.
    ClientAudio::msg_base configure;
    configure.set_id (Id::CONFIGURE);
    configure.mutable_configure();
    rig.simulator->sendEnvelope (configure);
    ClientAudio::msg_base marker;
    marker.set_id (Id::ERROR_MESSAGE);
    marker.mutable_error_message();
    rig.simulator->sendEnvelope (marker);
    ASSERT_TRUE (rig.log->waitForPrefix ("received msg: ERROR_MESSAGE", 1, stepTimeoutMs));

    rig.processor.reset();
    // The upload finishes after the session went; its completion posts too.
    completion (7);
    // Everything posted runs now, against a session that is gone.
    EXPECT_TRUE (drainMessageThread());
}
