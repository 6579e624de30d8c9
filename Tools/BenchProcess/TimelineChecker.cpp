/*
 * Judges each non-zero output sample against the input one configured lag earlier, either unscaled
 * or multiplied by the gain, and counts exact zeros apart as silence. Blocks must arrive in order
 * with running sample numbers, because checkBlock keeps a short ring of recent outputs per channel
 * that is indexed by them. When samples leave the timeline, checkBlock marks the channel as
 * pending, and once its ring holds only non-silent samples, diagnose compares the ring with the
 * signal at other lags. Counts and findings gather in one report shared by all channels.
 */
#include "TimelineChecker.h"

#include <algorithm>
#include <cmath>

namespace rkw::bench
{
// The signal is held by reference, so it must outlive the checker.
TimelineChecker::TimelineChecker (const SoakSignal& s, Settings settings)
    : signal (s), config (settings), traces (std::size_t (std::max (1, settings.channels)))
{
}

bool TimelineChecker::matches (double y, double expected) const
{
    return std::abs (y - expected) <= config.tolerance;
}

void TimelineChecker::checkBlock (const juce::AudioBuffer<float>& output, std::int64_t t0, int n, bool localUnderflowBlock)
{
    const int channels = std::min (config.channels, output.getNumChannels());
    const double g = config.gain;
    // Time runs outside and channels inside, so the first positions reported are the earliest
    // across all channels.
    for (int j = 0; j < n; ++j)
    {
        const std::int64_t t = t0 + j;
        for (int c = 0; c < channels; ++c)
        {
            const double y = output.getSample (c, j);
            auto& trace = traces[std::size_t (c)];
            trace.recent[std::size_t (t % historyLength)] = float (y);
            trace.nonSilentRun = y == 0.0 ? 0 : trace.nonSilentRun + 1;
            ++result.checked;
            if (trace.pendingSince >= 0 && trace.nonSilentRun >= historyLength)
            {
                diagnose (c, t, trace.pendingSince);
                trace.pendingSince = -1;
            }

            if (y == 0.0)
            {
                if (result.firstReturned < 0)
                    ++result.silentBeforeReturn;
                else if (localUnderflowBlock)
                    ++result.silentInUnderflowBlocks;
                else
                {
                    ++result.silentUnexplained;
                    if (result.firstUnexplainedSilence < 0)
                        result.firstUnexplainedSilence = t;
                }
                // Silence leaves inWrongEpisode and pendingSince as they are, so a dropout inside
                // an episode doesn't start a second one.
                continue;
            }

            const double x = signal.sample (t - config.lag, c);
            const double dryError = std::abs (y - x);
            const double returnedError = std::abs (y - g * x);
            double deviation = returnedError;
            bool onTimeline = true;
            if (result.firstReturned < 0)
            {
                // With unit gain dry and returned audio look alike; the first
                // sample on the timeline then counts as returned.
                const bool returned = returnedError <= config.tolerance && (g == 1.0 || dryError > config.tolerance);
                // A sample that fits both readings counts as dry unless the gain is 1: with gain
                // 0.5 and the default tolerance, an input of 1e-7 returned as 5e-8 proves nothing
                // yet.
                if (returned)
                {
                    // Shared by the channels: from here on each of them is held to the gained
                    // signal, and dry audio counts as wrong.
                    result.firstReturned = t;
                    ++result.returnedSamples;
                }
                else
                {
                    deviation = std::min (dryError, returnedError);
                    onTimeline = dryError <= config.tolerance;
                    result.drySamples += onTimeline ? 1 : 0;
                }
            }
            else
            {
                ++result.returnedSamples;
                onTimeline = returnedError <= config.tolerance;
            }
            result.maxDeviation = std::max (result.maxDeviation, deviation);
            if (! onTimeline)
            {
                if (result.wrongSamples == 0)
                {
                    result.firstWrong = t;
                    result.firstWrongChannel = c;
                }
                ++result.wrongSamples;
                // One lag search per episode, once enough samples follow it.
                if (! trace.inWrongEpisode && trace.pendingSince < 0 && int (result.diagnoses.size()) < maxDiagnoses)
                    trace.pendingSince = t;
            }
            trace.inWrongEpisode = ! onTimeline;
        }
    }
}

void TimelineChecker::diagnose (int channel, std::int64_t t, std::int64_t episodeStart)
{
    // Several channels can be pending when the last place is filled, so the limit is tested again
    // here.
    if (int (result.diagnoses.size()) >= maxDiagnoses)
        return;
    const auto& h = traces[std::size_t (channel)].recent;
    const int span = historyLength;
    // k counts back from the newest sample: at t = 35, k = 0 reads slot 3 and k = 4 reads slot 15.
    auto output = [&] (int k) { return double (h[std::size_t ((t - k) % historyLength)]); };

    // Nearby lags, nearest first; dry and returned both considered.
    std::string found;
    const int reach = 2 * config.sampleRate;
    // For a lag of 100 the order is 100, 101, 99, 102, 98, up to 96000 samples either way at 48
    // kHz.
    for (int d = 0; d <= reach && found.empty(); ++d)
        for (int sign : { 1, -1 })
        {
            if (d == 0 && sign < 0)
                continue;
            const std::int64_t lag = std::int64_t (config.lag) + sign * d;
            if (lag < 0)
                continue;
            for (double g : { double (config.gain), 1.0 })
            {
                bool all = true;
                for (int k = 0; k < span && all; ++k)
                {
                    const double y = output (k);
                    all = y != 0.0 && matches (y, g * signal.sample (t - k - lag, channel));
                }
                if (all)
                {
                    found = "lag " + std::to_string (lag) + " (" + (lag >= config.lag ? "+" : "") + std::to_string (lag - config.lag)
                          + "), gain " + std::to_string (g);
                    break;
                }
            }
            if (! found.empty())
                break;
        }

    // A failed search is reported too and uses up one of the limited places.
    result.diagnoses.push_back ("off the timeline from sample " + std::to_string (episodeStart) + " on channel "
                                + std::to_string (channel) + ": samples " + std::to_string (t - span + 1) + ".."
                                + std::to_string (t) + " "
                                + (found.empty() ? "match no lag within 2 s" : "match " + found));
}
}
