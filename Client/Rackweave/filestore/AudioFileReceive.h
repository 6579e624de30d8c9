#pragma once

#include "WavPackStreamDecoder.h"

namespace rkw
{
// One download from the server's file store, from its start command to its
// end. Destruction applies the completeness rule: a download with a known
// length that delivered fewer frames is thrown away and the target keeps its
// previous contents; otherwise the decoded file replaces the target.
class AudioFileReceive : public WavPackStreamDecoder
{
public:
    AudioFileReceive (const juce::File& target, juce::int64 timeReference, juce::int64 totalSamples);
    ~AudioFileReceive();
};
}
