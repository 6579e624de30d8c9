#pragma once

#include "SoakSignal.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rkw::bench
{
// Checks an output stream against the timeline rule sample by sample: every
// output sample is silence, or the input exactly `lag` samples earlier, dry
// (before the rack's audio arrives) or times `gain` (from the first returned
// sample on). Silence after the first returned sample is only excused in a
// block that reported a local underflow. A sample off the timeline is
// searched for among nearby lags so the report says where it came from.
class TimelineChecker
{
public:
    struct Settings
    {
        int lag = 0;
        float gain = 1.0f;
        double tolerance = 1.0 / 8388608.0;
        int channels = 2;
        int sampleRate = 48000;
    };

    struct Report
    {
        std::int64_t checked = 0;            // samples of every channel
        std::int64_t firstReturned = -1;     // first sample carrying the rack's audio (-1: none)
        std::int64_t drySamples = 0;         // before the first returned sample
        std::int64_t returnedSamples = 0;
        std::int64_t silentBeforeReturn = 0;
        std::int64_t silentInUnderflowBlocks = 0;
        std::int64_t silentUnexplained = 0;
        std::int64_t firstUnexplainedSilence = -1;
        std::int64_t wrongSamples = 0;
        std::int64_t firstWrong = -1;
        int firstWrongChannel = -1;
        double maxDeviation = 0.0;           // largest |output - expected| over non-silent samples
        std::vector<std::string> diagnoses;  // where the first wrong samples came from
    };

    TimelineChecker (const SoakSignal& signal, Settings settings);

    // One output block beginning at running sample t.
    void checkBlock (const juce::AudioBuffer<float>& output, std::int64_t t, int n, bool localUnderflowBlock);

    const Report& report() const { return result; }
    const Settings& settings() const { return config; }

private:
    static constexpr int historyLength = 16;
    static constexpr int maxDiagnoses = 3;

    struct ChannelTrace
    {
        std::array<float, historyLength> recent {};
        int nonSilentRun = 0;           // consecutive non-silent samples up to now
        bool inWrongEpisode = false;    // the latest non-silent sample was off the timeline
        std::int64_t pendingSince = -1; // an episode waiting for enough samples to be searched
    };

    void diagnose (int channel, std::int64_t t, std::int64_t episodeStart);
    bool matches (double y, double expected) const;

    const SoakSignal& signal;
    Settings config;
    Report result;
    // The latest outputs per channel, for the lag search.
    std::vector<ChannelTrace> traces;
};
}
