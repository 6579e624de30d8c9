#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rkw::timeline
{
// Checks an output stream against the timeline rule sample by sample.
//
// Every output sample must be the input exactly `lag` samples earlier times
// `gain` (the rack's unit, which the dry path cannot imitate when it is not
// 1), except:
// - inside a window (a transition: the start, a reset, a connection made or
//   lost, a transport stop): silence, or the dry input exactly `lag` late;
// - in a block that reported an underflow: silence. A block that reported
//   one must lack some of the rack's audio: one that carried it throughout
//   reported an underflow that did not happen.
// Every window must end: returned audio has to follow each of them, and the
// returned stream must reach the end of the run (it may not stop).
//
// With gain 1 returned and dry audio look alike and every sample on the
// timeline counts as returned.
class TimelineChecker
{
public:
    // The input sample of `channel` at running sample t (0 for t < 0).
    using Input = std::function<float (std::int64_t t, int channel)>;

    struct Settings
    {
        int lag = 0;
        float gain = 2.0f;
        double tolerance = 1.0 / 8388608.0;   // returned audio against gain x input
        double dryTolerance = 0.0;            // dry audio is a copy
        int channels = 2;
        int sampleRate = 48000;
        // Samples after each join into returned audio that a rate
        // converter's edge may spoil (0 for a link at the host rate).
        int edgeSamples = 0;
        // The start window: silence and dry input before the returned audio
        // (-1: twice the lag and a quarter of a second).
        std::int64_t startWindow = -1;
        // The returned stream must reach this close to the end (-1: half a second).
        std::int64_t tailSamples = -1;
        // Silent samples per channel that the far end played for an empty
        // queue of its own and returned as audio (it reports them, not the client).
        std::int64_t farEndSilence = 0;
    };

    struct Window
    {
        std::int64_t from = 0;
        std::int64_t to = 0;      // exclusive
        std::string what;
        bool allowSilence = true;  // false: only the dry input
        bool mustEnd = true;       // returned audio has to follow it
    };

    struct Report
    {
        std::int64_t checked = 0;            // samples of every channel
        std::int64_t end = 0;                // running sample after the last checked block
        std::int64_t firstReturned = -1;     // first sample carrying the rack's audio (-1: none)
        std::int64_t lastReturned = -1;
        std::int64_t returnedSamples = 0;
        std::int64_t drySamples = 0;         // inside windows
        std::int64_t silentInWindows = 0;
        std::int64_t silentInUnderflowBlocks = 0;
        std::int64_t silentUnexplained = 0;
        std::int64_t firstUnexplainedSilence = -1;
        std::int64_t underflowBlocks = 0;            // blocks that reported an underflow
        std::int64_t underflowBlocksPlayedThrough = 0;  // of those, blocks of the rack's audio throughout
        std::int64_t firstPlayedThrough = -1;
        std::int64_t dryOutsideWindows = 0;
        std::int64_t firstDryOutside = -1;
        std::int64_t wrongSamples = 0;       // neither returned, dry nor silence (dry outside windows included)
        std::int64_t firstWrong = -1;
        int firstWrongChannel = -1;
        double maxDeviation = 0.0;           // largest |output - gain x input| over returned samples
        std::vector<std::string> diagnoses;  // where the first wrong samples came from
    };

    TimelineChecker (Input input, Settings settings);

    // Must be declared before the blocks it covers are checked.
    void allowWindow (Window window);

    // One output block beginning at running sample t.
    void checkBlock (const float* const* output, int numChannels, std::int64_t t, int n, bool underflowBlock);
    void checkBlock (const juce::AudioBuffer<float>& output, std::int64_t t, int n, bool underflowBlock);

    const Report& report() const { return result; }
    const Settings& settings() const { return config; }
    const std::vector<Window>& windows() const { return allowed; }

    // What broke the rule; empty when the timeline held.
    std::vector<std::string> problems() const;
    // The problems and the counts, for a failure message.
    std::string describe() const;

private:
    static constexpr int historyLength = 16;
    static constexpr int maxDiagnoses = 3;

    struct ChannelTrace
    {
        std::array<float, historyLength> recent {};
        int nonSilentRun = 0;            // consecutive non-silent samples up to now
        bool inWrongEpisode = false;     // the latest non-silent sample was off the timeline
        std::int64_t pendingSince = -1;  // an episode waiting for enough samples to be searched
        std::int64_t edgeUntil = -1;     // the converter's edge after a join ends here
        std::int64_t trailingFrom = -1;  // returned audio left for samples off the timeline here
        bool trailingSpent = false;      // those were too many for an edge: no more held until audio returns
        bool lastReturned = false;
    };

    const Window* windowAt (std::int64_t t) const;
    void markReturned (std::int64_t t);
    void wrong (int channel, std::int64_t t, ChannelTrace& trace);
    // Samples after returned audio that are off the timeline wait: a rate
    // converter rings into a break as it rings out of one, so those that end
    // in silence or in returned audio within twice the edge are its edge.
    bool holdTrailing (int channel, std::int64_t t, ChannelTrace& trace);
    void diagnose (int channel, std::int64_t t, std::int64_t episodeStart);

    Input input;
    Settings config;
    Report result;
    std::vector<Window> allowed;
    std::vector<bool> followed;   // per window: returned audio came after it
    std::vector<ChannelTrace> traces;
};
}
