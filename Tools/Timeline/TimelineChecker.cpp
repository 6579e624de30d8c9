/*
 * Sorts an output stream, sample by sample and channel by channel, into returned, dry, silent or
 * wrong audio by comparing it with the input one lag earlier. Blocks go in with rising time,
 * because joins, converter edges and wrong episodes are judged from what the same channel did just
 * before. The counts gather in one report, which the problem list and the description read without
 * changing it, so both can be asked for at any point. A run of wrong samples may also start a
 * search for the lag it really came from.
 */
#include "TimelineChecker.h"

#include <algorithm>
#include <cmath>

namespace rkw::timeline
{
TimelineChecker::TimelineChecker (Input in, Settings settings)
    : input (std::move (in)), config (settings), traces (std::size_t (std::max (1, settings.channels)))
{
    // For a lag of 1000 at 48000 Hz this gives 2000 + 12000 = 14000 samples.
    if (config.startWindow < 0)
        config.startWindow = 2 * std::int64_t (config.lag) + config.sampleRate / 4;
    if (config.tailSamples < 0)
        config.tailSamples = config.sampleRate / 2;
    // Added after the default is worked out, and ahead of the caller's windows, so it wins where
    // they overlap.
    allowWindow ({ 0, config.startWindow, "start" });
}

void TimelineChecker::allowWindow (Window window)
{
    // The two vectors share their index, so they must grow together.
    allowed.push_back (std::move (window));
    followed.push_back (false);
}

// The first declared window that holds t wins, flags included. The pointer goes into the vector,
// so it must not be kept across a call to allowWindow.
const TimelineChecker::Window* TimelineChecker::windowAt (std::int64_t t) const
{
    for (const auto& w : allowed)
        if (t >= w.from && t < w.to)
            return &w;
    return nullptr;
}

void TimelineChecker::markReturned (std::int64_t t)
{
    if (result.firstReturned < 0)
        result.firstReturned = t;
    result.lastReturned = t;
    // Called once per channel, so two channels returning at the same t add two.
    ++result.returnedSamples;
    // One returned sample settles all windows that have ended by then. A window 0..14000 is
    // followed by a sample at 14000, but not by one at 13999.
    for (std::size_t i = 0; i < allowed.size(); ++i)
        if (! followed[i] && t >= allowed[i].to)
            followed[i] = true;
}

// The caller updates inWrongEpisode only after this call, so here it still describes the sample
// before, and only the first of a row of wrong samples can ask for a search.
void TimelineChecker::wrong (int channel, std::int64_t t, ChannelTrace& trace)
{
    if (result.wrongSamples == 0)
    {
        result.firstWrong = t;
        result.firstWrongChannel = channel;
    }
    ++result.wrongSamples;
    // One lag search per episode, once enough samples follow it.
    if (! trace.inWrongEpisode && trace.pendingSince < 0 && int (result.diagnoses.size()) < maxDiagnoses)
        trace.pendingSince = t;
}

// Returns true while the verdict on a sample has to wait; the caller then skips it without
// counting it as wrong. A later silent, dry or returned sample clears trailingFrom, which drops
// the held samples for good.
bool TimelineChecker::holdTrailing (int channel, std::int64_t t, ChannelTrace& trace)
{
    if (config.edgeSamples <= 0 || ! trace.lastReturned || trace.trailingSpent || t < trace.edgeUntil)
        return false;
    if (trace.trailingFrom < 0)
        trace.trailingFrom = t;
    // With an edge of 8 and a hold from 100, samples 100 to 115 wait. At 116 those sixteen are
    // reported, and 116 itself goes back to the caller to be judged.
    if (t - trace.trailingFrom < 2 * std::int64_t (config.edgeSamples))
        return true;
    // Longer than any edge: every sample held was off the timeline too.
    for (auto held = trace.trailingFrom; held < t; ++held)
    {
        // The flag is set after the first report, so the whole held run asks for one search at
        // most, dated to its start.
        wrong (channel, held, trace);
        trace.inWrongEpisode = true;
    }
    trace.trailingFrom = -1;
    trace.trailingSpent = true;
    return false;
}

void TimelineChecker::checkBlock (const juce::AudioBuffer<float>& output, std::int64_t t, int n, bool underflowBlock)
{
    checkBlock (output.getArrayOfReadPointers(), output.getNumChannels(), t, n, underflowBlock);
}

void TimelineChecker::checkBlock (const float* const* output, int numChannels, std::int64_t t0, int n, bool underflowBlock)
{
    const int channels = std::min (config.channels, numChannels);
    const double g = config.gain;
    const auto returnedBefore = result.returnedSamples;
    for (int j = 0; j < n; ++j)
    {
        const std::int64_t t = t0 + j;
        const Window* window = windowAt (t);
        for (int c = 0; c < channels; ++c)
        {
            const double y = output[c][j];
            auto& trace = traces[std::size_t (c)];
            // The slot follows from the running time, so diagnose can step back from t without a
            // separate write position.
            trace.recent[std::size_t (t % historyLength)] = float (y);
            trace.nonSilentRun = y == 0.0 ? 0 : trace.nonSilentRun + 1;
            ++result.checked;
            // The search rejects a lag as soon as it meets a silent output sample, so it waits
            // until the whole history is non-silent.
            if (trace.pendingSince >= 0 && trace.nonSilentRun >= historyLength)
            {
                diagnose (c, t, trace.pendingSince);
                trace.pendingSince = -1;
            }

            // Only an exact zero is silence, which relies on an input that is never exactly zero
            // itself.
            if (y == 0.0)
            {
                trace.trailingFrom = -1;
                trace.trailingSpent = false;
                // The window is asked first, so a silent sample in both a window and an underflow
                // block is counted once, for the window.
                if (window != nullptr && window->allowSilence)
                    ++result.silentInWindows;
                else if (underflowBlock)
                    ++result.silentInUnderflowBlocks;
                else
                {
                    ++result.silentUnexplained;
                    if (result.firstUnexplainedSilence < 0)
                        result.firstUnexplainedSilence = t;
                }
                // The next returned sample then counts as a join and opens a new edge.
                trace.lastReturned = false;
                trace.inWrongEpisode = false;
                continue;
            }

            const double x = input (t - config.lag, c);
            const double returnedError = std::abs (y - g * x);
            const bool returned = returnedError <= config.tolerance;
            // Both tests can pass at once. With gain 2 and the default tolerances, an input of
            // 2^-23 copied unchanged is also within 2^-23 of twice itself.
            const bool dry = std::abs (y - x) <= config.dryTolerance;
            bool onTimeline = true;
            if (! (returned || dry) && holdTrailing (c, t, trace))
                continue;
            trace.trailingFrom = -1;
            // At any gain but 1 an ambiguous sample proves neither kind, so it leaves the counts
            // and the join state alone.
            if (returned && (g == 1.0 || ! dry))
            {
                // A join into returned audio opens the converter's edge.
                if (! trace.lastReturned && config.edgeSamples > 0)
                    trace.edgeUntil = t + config.edgeSamples;
                trace.lastReturned = true;
                trace.trailingSpent = false;
                markReturned (t);
                result.maxDeviation = std::max (result.maxDeviation, returnedError);
            }
            else if (dry && ! returned)
            {
                if (window != nullptr)
                    ++result.drySamples;
                else
                {
                    ++result.dryOutsideWindows;
                    if (result.firstDryOutside < 0)
                        result.firstDryOutside = t;
                    // Dry audio outside the windows therefore counts twice, here and among the
                    // wrong samples.
                    onTimeline = false;
                }
                trace.lastReturned = false;
            }
            else if (returned)
            {
                // Both at once (the input near zero): on the timeline either way.
            }
            else if (config.edgeSamples > 0 && (! trace.lastReturned || t < trace.edgeUntil))
            {
                // Inside a converter's edge, which opens at the next returned sample.
                if (! trace.lastReturned)
                    trace.edgeUntil = t + config.edgeSamples;
                // Set although this sample did not match, so that the edge is not opened again at
                // each following one. With an edge of 8 opened at 200, samples 200 to 207 pass.
                trace.lastReturned = true;
            }
            else
            {
                onTimeline = false;
            }
            if (! onTimeline)
                wrong (c, t, trace);
            trace.inWrongEpisode = ! onTimeline;
        }
    }
    result.end = std::max (result.end, t0 + n);
    if (underflowBlock)
    {
        ++result.underflowBlocks;
        // With gain 1 the dry audio of a bypassed block counts as returned.
        if (g != 1.0 && n > 0 && channels > 0 && result.returnedSamples - returnedBefore == std::int64_t (n) * channels)
        {
            // The count is compared before it is raised, so only the first such block stores its
            // start.
            if (result.underflowBlocksPlayedThrough++ == 0)
                result.firstPlayedThrough = t0;
        }
    }
}

std::vector<std::string> TimelineChecker::problems() const
{
    std::vector<std::string> p;
    const auto& r = result;
    if (r.firstReturned < 0)
        p.push_back ("no returned audio");
    if (r.wrongSamples > 0)
        p.push_back (std::to_string (r.wrongSamples) + " samples off the timeline, the first at " + std::to_string (r.firstWrong)
                     + " on channel " + std::to_string (r.firstWrongChannel));
    if (r.dryOutsideWindows > 0)
        p.push_back (std::to_string (r.dryOutsideWindows) + " dry samples outside every window, the first at "
                     + std::to_string (r.firstDryOutside));
    // The allowance is pooled: 100 per channel on two channels accepts 200 silent samples, however
    // they are split.
    if (r.silentUnexplained > config.farEndSilence * config.channels)
        p.push_back (std::to_string (r.silentUnexplained) + " silent samples outside the windows and underflow blocks, the first at "
                     + std::to_string (r.firstUnexplainedSilence));
    if (r.underflowBlocksPlayedThrough > 0)
        p.push_back (std::to_string (r.underflowBlocksPlayedThrough) + " of " + std::to_string (r.underflowBlocks)
                     + " blocks reported an underflow yet carried the rack's audio throughout, the first at "
                     + std::to_string (r.firstPlayedThrough));
    // A window that starts at or after the end of the run was not reached and is not held against
    // it.
    for (std::size_t i = 0; i < allowed.size(); ++i)
        if (allowed[i].mustEnd && ! followed[i] && allowed[i].from < r.end)
            p.push_back ("no returned audio after the " + allowed[i].what + " window (" + std::to_string (allowed[i].from) + ".."
                         + std::to_string (allowed[i].to) + ")");
    // A run may end inside a window that need not end (the dry input after a
    // connection that stays lost); otherwise the returned stream must reach the end.
    const auto* last = windowAt (r.end - 1);
    // With an end of 480000 and a tail of 24000, the last returned sample must be at 456000 or
    // later.
    if (r.firstReturned >= 0 && r.lastReturned < r.end - config.tailSamples && (last == nullptr || last->mustEnd))
        p.push_back ("the returned stream stopped at " + std::to_string (r.lastReturned) + " of " + std::to_string (r.end));
    return p;
}

std::string TimelineChecker::describe() const
{
    std::string s;
    for (const auto& p : problems())
        s += p + "; ";
    const auto& r = result;
    s += "lag " + std::to_string (config.lag) + ", gain " + std::to_string (config.gain) + "; first returned "
       + std::to_string (r.firstReturned) + ", last " + std::to_string (r.lastReturned) + " of " + std::to_string (r.end)
       + "; returned " + std::to_string (r.returnedSamples) + ", dry in windows " + std::to_string (r.drySamples)
       + ", silent in windows " + std::to_string (r.silentInWindows) + ", in underflow blocks "
       + std::to_string (r.silentInUnderflowBlocks) + " (" + std::to_string (r.underflowBlocks) + " blocks), unexplained " + std::to_string (r.silentUnexplained)
       + " (far end's silence " + std::to_string (config.farEndSilence) + " per channel); max deviation " + std::to_string (r.maxDeviation);
    for (const auto& w : allowed)
        s += "; window " + w.what + " " + std::to_string (w.from) + ".." + std::to_string (w.to);
    for (const auto& d : r.diagnoses)
        s += "; " + d;
    return s;
}

// Tries lags outwards from the expected one, in the order 0, +1, -1, +2, and takes the first at
// which all sixteen recent samples fit. The current sample must already be in the history.
void TimelineChecker::diagnose (int channel, std::int64_t t, std::int64_t episodeStart)
{
    // Checked again because searches on several channels can be pending before the first one adds
    // its result.
    if (int (result.diagnoses.size()) >= maxDiagnoses)
        return;
    const auto& h = traces[std::size_t (channel)].recent;
    const int span = historyLength;
    auto output = [&] (int k) { return double (h[std::size_t ((t - k) % historyLength)]); };

    // Nearby lags, nearest first; returned and dry both considered.
    std::string found;
    const int reach = 2 * config.sampleRate;
    for (int d = 0; d <= reach && found.empty(); ++d)
        for (int sign : { 1, -1 })
        {
            if (d == 0 && sign < 0)
                continue;
            const std::int64_t lag = std::int64_t (config.lag) + sign * d;
            // A negative lag would compare the output with input from its own future.
            if (lag < 0)
                continue;
            for (double g : { double (config.gain), 1.0 })
            {
                bool all = true;
                for (int k = 0; k < span && all; ++k)
                {
                    const double y = output (k);
                    // One limit, the looser of the two, serves both gains. The loop stops at the
                    // first mismatch, which keeps a search over up to two seconds of lags
                    // affordable.
                    all = y != 0.0 && std::abs (y - g * input (t - k - lag, channel)) <= std::max (config.tolerance, config.dryTolerance);
                }
                if (all)
                {
                    // Only the plus sign needs adding, since to_string writes the minus: an
                    // expected 4800 found at 4900 reads "lag 4900 (+100)".
                    found = "lag " + std::to_string (lag) + " (" + (lag >= config.lag ? "+" : "") + std::to_string (lag - config.lag)
                          + "), gain " + std::to_string (g);
                    break;
                }
            }
            if (! found.empty())
                break;
        }

    // A search without a match is recorded too and uses up one of the allowed diagnoses.
    result.diagnoses.push_back ("off the timeline from sample " + std::to_string (episodeStart) + " on channel "
                                + std::to_string (channel) + ": samples " + std::to_string (t - span + 1) + ".."
                                + std::to_string (t) + " "
                                + (found.empty() ? "match no lag within 2 s" : "match " + found));
}
}
