#pragma once

#include "Envelope.h"
#include "LiveUpload.h"

#include <functional>
#include <memory>

namespace rkw
{
class Sender;
class UserSettings;

// What the session needs of the cloud file store. The file store lives in a
// library above the session, so the session owns this interface and the
// file store implements it.
class FileStoreLink
{
public:
    virtual ~FileStoreLink() = default;

    // Ids 51 to 55, on the "Session" thread; throws for any other id.
    virtual void handleMessage (const EnvelopePtr& envelope) = 0;
    // Drops the tree, the transfers, the queues and the stored peaks.
    virtual void reset() = 0;
    // On the "Session" thread a few times a second while connected: the
    // store gives up what the server has not answered in time.
    virtual void checkTimeouts() {}

    // Callable from any thread, the audio thread included: they read atomics.
    virtual bool isBouncing() const = 0;
    virtual bool hasPendingUploads() const = 0;
    virtual bool hasPendingDownloads() const = 0;

    // The latest sentence for the user about a transfer the store gave up,
    // numbered from 1 (0: none yet), so that the editor shows each once.
    // Any thread but the audio thread.
    struct Notice
    {
        int number = 0;
        juce::String text;
    };
    virtual Notice getNotice() const { return {}; }

    // Starts a live upload of the host's audio; onComplete receives its upload
    // id on the message thread.
    virtual std::unique_ptr<LiveUpload> createLiveUpload (double sampleRate, int numChannels,
                                                          std::function<void (int uploadId)> onComplete) = 0;
};

using FileStoreFactory = std::function<std::unique_ptr<FileStoreLink> (std::shared_ptr<Sender>, UserSettings&)>;
}
