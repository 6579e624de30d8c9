#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace rkw
{
class Sender;

// One upload's wire traffic: AUDIO_FILE_CMD and AUDIO_FILE_DATA messages of
// its transfer id through the session's send queue. It is also the WavPack
// encoder's block output (one data message per block); as nothing may be
// thrown through the encoder, a refused push there is logged once and kept
// as a failure the upload's loop checks.
class AudioFileMessenger
{
public:
    // logName starts the log lines ("audio file send").
    AudioFileMessenger (int transferId, Sender* sender, const juce::String& logName);

    void sendCmd (int cmd, const juce::String& name, juce::int64 numSamples, juce::int64 timeReference);
    void sendData (const void* bytes, int count);

    // A WavPackEncoder::BlockOutput; id is the messenger.
    static int blockOutput (void* id, void* data, std::int32_t count);

    bool hasFailed() const { return sendFailed.load(); }
    juce::int64 getBytesSent() const { return bytesSent.load(); }

private:
    const int transferId;
    Sender* const sender;
    const juce::String logName;
    std::atomic<juce::int64> bytesSent { 0 };
    std::atomic<bool> sendFailed { false };
};
}
