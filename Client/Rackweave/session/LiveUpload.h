#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace rkw
{
// The live upload of the host's audio to the file store, as the session
// drives it: fed from the audio thread, aligned at playback start and
// finished at playback stop.
class LiveUpload
{
public:
    virtual ~LiveUpload() = default;

    // Audio thread: never blocks, never allocates; frames that do not fit are counted.
    virtual void pushAudio (const juce::AudioBuffer<float>& block, int numSamples) = 0;

    virtual void setStartPosition (std::int64_t samples) = 0;
    virtual void setSkipFrames (int frames) = 0;
    virtual void setSilenceFrames (int frames) = 0;
    virtual void setFinished() = 0;

    virtual juce::String getFileName() const = 0;
    // The id its completion callback reports.
    virtual int getTransferId() const = 0;
    virtual bool hasStarted() const = 0;
    // The host stopped playing: the upload sends what is left and ends.
    virtual bool hasFinished() const = 0;
};
}
