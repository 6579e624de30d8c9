#pragma once

#include "AudioFileMessenger.h"
#include "LiveUpload.h"
#include "TransferCompletion.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace rkw
{
class Sender;

// The live upload of the host's audio into a new server file ("D-" and the
// local date and time). The audio thread feeds a two-second single-writer
// FIFO; the thread "AudioStreamSend" waits for the start position, encodes
// float WavPack (lead-in silence first, skipped frames dropped) and sends it
// through the session's queue. Its end is posted to the message thread.
// The session drives it through LiveUpload.
class AudioStreamSend : public juce::Thread,
                        public LiveUpload
{
public:
    static constexpr int maxChunkFrames = 4096;
    static constexpr int idleSleepMs = 10;
    static constexpr int stopWaitMs = 1000;

    AudioStreamSend (int sampleRate, int numChannels, Sender* sender, std::function<void (int)> onFinished);
    ~AudioStreamSend() override;

    // Audio thread: copies the block's first frames into the FIFO; what does
    // not fit is dropped and counted. Never blocks or allocates.
    void pushAudio (const juce::AudioBuffer<float>& block);
    // The same for the block's first numSamples frames.
    void pushAudio (const juce::AudioBuffer<float>& block, int numSamples) override;

    void setStartPosition (std::int64_t samples) override { startPosition.store (samples); }
    void setSkipFrames (int frames) override { skipFrames.store (frames); }
    void setSilenceFrames (int frames) override { silenceFrames.store (frames); }
    void setFinished() override { finished.store (true); }
    juce::String getFileName() const override { return fileName; }
    bool hasStarted() const override { return startPosition.load() >= 0; }
    bool hasFinished() const override { return finished.load(); }

    void sendFileCmd (int cmd, const juce::String& name, juce::int64 timeReference);
    // The WavPack block output: one AUDIO_FILE_DATA per block.
    void sendFileData (const void* bytes, int count);

    int getTransferId() const override { return transferId; }
    juce::int64 getDroppedFrames() const { return droppedFrames.load(); }
    int getFifoCapacityFrames() const { return fifo.getTotalSize() - 1; }

    // "D-yy-MM-dd-HH-mm-ss.wav" of the given local time.
    static juce::String makeFileName (const juce::Time& localTime);

    // Written by the session on the audio thread: skipFrames and
    // silenceFrames before startPosition.
    std::atomic<juce::int64> startPosition { -1 };
    std::atomic<int> skipFrames { 0 };
    std::atomic<int> silenceFrames { 0 };
    std::atomic<bool> finished { false };

private:
    void run() override;

    const int transferId;
    juce::String fileName;
    Sender* const sender;
    AudioFileMessenger messenger;
    const int numChannels;
    const int sampleRate;
    const std::function<void (int)> onFinished;
    juce::AbstractFifo fifo;
    juce::HeapBlock<float> fifoData;
    std::atomic<juce::int64> droppedFrames { 0 };
    std::unique_ptr<TransferCompletion> completion;
};
}
