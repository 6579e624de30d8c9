#pragma once

#include "AudioFileMessenger.h"
#include "TransferCompletion.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace rkw
{
class Sender;

// Uploads one local audio file to a path of the server's file store: a start
// command, one data message per WavPack block (the file's own sample format)
// and a complete command, all through the session's send queue, on a thread
// of its own named after the server path. It holds back while the queue is
// long, and reports its end, whatever it was, through onFinished.
class AudioFileSend : public juce::Thread
{
public:
    static constexpr int maxChunkFrames = 4096;
    static constexpr std::size_t maxQueuedMessages = 100;
    static constexpr int throttleSleepMs = 20;
    static constexpr int stopWaitMs = 1000;

    AudioFileSend (int transferId, const juce::File& localFile, const juce::String& serverPath, Sender* sender,
                   std::function<void (int)> onFinished);
    ~AudioFileSend() override;

    void sendFileCmd (int cmd, const juce::String& name, juce::int64 totalSamples);
    // The WavPack block output: one AUDIO_FILE_DATA per block.
    void sendFileData (const void* bytes, int count);

    int getTransferId() const { return transferId; }
    const juce::String& getServerPath() const { return serverPath; }
    juce::int64 getBytesSent() const { return messenger.getBytesSent(); }
    // True once the complete command has gone out: the file was read and
    // sent whole. A finished upload without it failed or was stopped.
    bool hasSucceeded() const { return succeeded.load(); }

private:
    void run() override;

    const int transferId;
    const juce::File localFile;
    const juce::String serverPath;
    const juce::int64 fileSize;
    Sender* const sender;
    AudioFileMessenger messenger;
    const std::function<void (int)> onFinished;
    std::atomic<bool> succeeded { false };
    TransferCompletion completion;
};
}
