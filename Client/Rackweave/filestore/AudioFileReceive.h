#pragma once

#include "WavPackStreamDecoder.h"

namespace rkw
{
// One download from the server's file store, from its start command to its
// end. Destruction applies the completeness rule: only a download whose
// complete command arrived (setComplete) and that delivered at least its
// announced length replaces the target. Anything else (a reset, a second
// start under its id, a short stream) is thrown away, and the target keeps
// its previous contents; no temporary file stays behind.
class AudioFileReceive : public WavPackStreamDecoder
{
public:
    AudioFileReceive (const juce::File& target, juce::int64 timeReference, juce::int64 totalSamples);
    ~AudioFileReceive();

    // The server's complete command for this download arrived.
    void setComplete() { completeCommandSeen = true; }

private:
    bool completeCommandSeen = false;
};
}
