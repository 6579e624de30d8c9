#pragma once

#include "FileStoreLink.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace rkw::test
{
// A live upload that only counts what it is given.
class CountingUpload : public LiveUpload
{
public:
    void pushAudio (const juce::AudioBuffer<float>&, int numSamples) override
    {
        if (holdNextPush.exchange (false))
        {
            // Stays inside this call until the test lets go, and a moment
            // longer: a withdrawal that does not wait for the audio thread
            // deletes the upload under it.
            inPush = true;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
            while (! letGo.load() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            const auto moment = std::chrono::steady_clock::now() + std::chrono::milliseconds (2);
            while (std::chrono::steady_clock::now() < moment)
                std::this_thread::yield();
        }
        frames += numSamples;
    }
    void setStartPosition (std::int64_t samples) override
    {
        // What the upload's thread would read once it sees the start.
        skipAtStart = skip.load();
        silenceAtStart = silence.load();
        start = samples;
    }
    void setSkipFrames (int f) override { skip = f; }
    void setSilenceFrames (int f) override { silence = f; }
    void setFinished() override { finished = true; }
    juce::String getFileName() const override { return "D-test.wav"; }
    int getTransferId() const override { return 7; }
    bool hasStarted() const override { return start.load() >= 0; }
    bool hasFinished() const override { return finished.load(); }

    std::atomic<std::int64_t> frames { 0 }, start { -1 };
    std::atomic<bool> holdNextPush { false }, inPush { false }, letGo { false };
    std::atomic<int> skip { 0 }, silence { 0 }, skipAtStart { -1 }, silenceAtStart { -1 };
    std::atomic<bool> finished { false };
};

// A file store whose busy states the test switches.
class FakeFileStore : public FileStoreLink
{
public:
    struct State
    {
        std::atomic<bool> bouncing { false }, uploads { false }, downloads { false };
        std::atomic<int> handled { 0 }, resets { 0 };
        std::atomic<CountingUpload*> lastUpload { nullptr };
        std::atomic<int> uploadsCreated { 0 };
        // The completion of the last live upload, for the test to call (message thread).
        std::function<void (int)> lastCompletion;

        void setNotice (FileStoreLink::Notice n)
        {
            std::lock_guard<std::mutex> g (noticeLock);
            notice = std::move (n);
        }
        FileStoreLink::Notice getNotice() const
        {
            std::lock_guard<std::mutex> g (noticeLock);
            return notice;
        }

    private:
        mutable std::mutex noticeLock;
        FileStoreLink::Notice notice;
    };

    explicit FakeFileStore (std::shared_ptr<State> s) : state (std::move (s)) {}

    void handleMessage (const EnvelopePtr&) override { ++state->handled; }
    void reset() override { ++state->resets; }
    bool isBouncing() const override { return state->bouncing.load(); }
    bool hasPendingUploads() const override { return state->uploads.load(); }
    bool hasPendingDownloads() const override { return state->downloads.load(); }
    Notice getNotice() const override { return state->getNotice(); }
    std::unique_ptr<LiveUpload> createLiveUpload (double, int, std::function<void (int)> onComplete) override
    {
        auto upload = std::make_unique<CountingUpload>();
        state->lastUpload = upload.get();
        state->lastCompletion = std::move (onComplete);
        ++state->uploadsCreated;
        return upload;
    }

    static FileStoreFactory factory (std::shared_ptr<State> state)
    {
        return [state] (std::shared_ptr<Sender>, UserSettings&) { return std::make_unique<FakeFileStore> (state); };
    }

private:
    std::shared_ptr<State> state;
};
}
