// The timeline checker on made-up streams: a resampled link's returned audio
// may ring for a moment into a break (the far end played silence) as it
// rings out of one; anything longer, or any such sample on a link at the
// host's rate, is off the timeline.
#include "TimelineChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using rkw::timeline::TimelineChecker;

namespace
{
float inputAt (std::int64_t t, int channel)
{
    return t < 0 ? 0.0f : float (0.3 * std::sin (0.05 * double (t) + channel) + 0.01);
}

// 4 s at 1 kHz, lag 100: returned audio (twice the input) from the start
// window on, a break of `mismatched` samples off the timeline from t = 2000,
// then `silent` samples of silence, then returned audio again.
TimelineChecker runWith (int edgeSamples, int mismatched, int silent)
{
    TimelineChecker::Settings s;
    s.lag = 100;
    s.sampleRate = 1000;
    s.channels = 1;
    s.tolerance = 1.0e-6;
    s.edgeSamples = edgeSamples;
    s.startWindow = 300;
    s.farEndSilence = silent;
    TimelineChecker checker (inputAt, s);
    std::vector<float> out (4000);
    for (std::int64_t t = 0; t < 4000; ++t)
    {
        float y = t < 300 ? 0.0f : 2.0f * inputAt (t - 100, 0);
        if (t >= 2000 && t < 2000 + mismatched)
            y += 0.1f;   // a ring-down: neither returned nor dry
        else if (t >= 2000 + mismatched && t < 2000 + mismatched + silent)
            y = 0.0f;
        out[std::size_t (t)] = y;
    }
    for (std::int64_t t = 0; t < 4000; t += 100)
    {
        const float* channels[] = { out.data() + t };
        checker.checkBlock (channels, 1, t, 100, false);
    }
    return checker;
}
}

TEST (TimelineChecker, ARateConvertersRingIntoABreakIsItsEdgeAndNothingLonger)
{
    const struct
    {
        const char* what;
        int edgeSamples, mismatched, silent;
        std::int64_t wrong;
    } cases[] = {
        { "host-rate link, one sample off before silence", 0, 1, 50, 1 },
        { "resampled link, an edge's worth before silence", 60, 60, 50, 0 },
        { "resampled link, a short glitch inside returned audio", 60, 100, 0, 0 },
        { "resampled link, more than twice the edge before silence", 60, 200, 50, 200 },
        { "resampled link, more than twice the edge inside returned audio", 60, 500, 0, 500 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto checker = runWith (c.edgeSamples, c.mismatched, c.silent);
        EXPECT_EQ (checker.report().wrongSamples, c.wrong) << checker.describe();
        EXPECT_EQ (checker.problems().empty(), c.wrong == 0) << checker.describe();
    }
}

namespace
{
// A made-up run of 4 s at 1 kHz in blocks of 50, two channels, lag 100 and the
// rack's gain 2: each case says what the output is at each sample, which
// blocks report an underflow and which windows the run declares.
struct Stream
{
    const char* what;
    std::function<float (std::int64_t t, int channel)> output;
    std::function<bool (std::int64_t blockStart)> underflow;   // none: no block reports an underflow
    std::vector<TimelineChecker::Window> windows = {};
    int edgeSamples = 0;
    const char* problem = nullptr;   // words of the problem it must report; none: it must pass
};

constexpr int runLength = 4000, blockLength = 50, lag = 100, startWindow = 300;

float returnedAt (std::int64_t t, int c) { return t < startWindow ? 0.0f : 2.0f * inputAt (t - lag, c); }

TimelineChecker check (const Stream& s)
{
    TimelineChecker::Settings settings;
    settings.lag = lag;
    settings.gain = 2.0f;
    settings.sampleRate = 1000;
    settings.channels = 2;
    settings.tolerance = 1.0e-6;
    settings.edgeSamples = s.edgeSamples;
    settings.startWindow = startWindow;
    TimelineChecker checker (inputAt, settings);
    for (const auto& w : s.windows)
        checker.allowWindow (w);
    std::vector<float> left (blockLength), right (blockLength);
    for (std::int64_t t0 = 0; t0 < runLength; t0 += blockLength)
    {
        for (int j = 0; j < blockLength; ++j)
        {
            left[std::size_t (j)] = s.output (t0 + j, 0);
            right[std::size_t (j)] = s.output (t0 + j, 1);
        }
        const float* channels[] = { left.data(), right.data() };
        checker.checkBlock (channels, 2, t0, blockLength, s.underflow && s.underflow (t0));
    }
    return checker;
}

bool inside (std::int64_t t, std::int64_t from, std::int64_t to) { return t >= from && t < to; }

// A block of silence, then five samples that ring on the way back in.
float edgeAfterBreak (std::int64_t t, int c)
{
    return inside (t, 2000, 2050) ? 0.0f : inside (t, 2050, 2055) ? returnedAt (t, c) + 0.05f : returnedAt (t, c);
}
}

// Each rule of the checker on a stream that breaks it alone, and the streams
// that keep every rule: a checker that lets one through would let a session
// that does the same pass every stream test.
TEST (TimelineChecker, EachRuleTurnsDownTheStreamThatBreaksItAndTheExactStreamPasses)
{
    const std::vector<Stream> cases = {
        // Streams that must fail.
        { "silence from start to end", [] (std::int64_t, int) { return 0.0f; }, {}, {}, 0, "no returned audio" },
        { "an unflagged second of silence in the middle",
          [] (std::int64_t t, int c) { return inside (t, 2000, 3000) ? 0.0f : returnedAt (t, c); }, {}, {}, 0,
          "silent samples outside the windows and underflow blocks" },
        { "the dry input outside every window",
          [] (std::int64_t t, int c) { return inside (t, 2000, 2200) ? inputAt (t - lag, c) : returnedAt (t, c); }, {}, {}, 0,
          "dry samples outside every window" },
        { "a gain of 1 where the rack's unit gives 2",
          [] (std::int64_t t, int c) { return t < startWindow ? 0.0f : inputAt (t - lag, c); }, {}, {}, 0,
          "dry samples outside every window" },
        { "the input undelayed, through the rack's gain",
          [] (std::int64_t t, int c) { return t < startWindow ? 0.0f : 2.0f * inputAt (t, c); }, {}, {}, 0,
          "samples off the timeline" },
        { "the dry input undelayed inside a window",
          [] (std::int64_t t, int c) { return inside (t, 2000, 2200) ? inputAt (t, c) : returnedAt (t, c); },
          {}, { { 2000, 2200, "reset" } }, 0, "samples off the timeline" },
        { "a block late from the middle on",
          [] (std::int64_t t, int c) { return t < 2000 ? returnedAt (t, c) : 2.0f * inputAt (t - lag - blockLength, c); }, {}, {}, 0,
          "samples off the timeline" },
        { "a block early from the middle on",
          [] (std::int64_t t, int c) { return t < 2000 ? returnedAt (t, c) : 2.0f * inputAt (t - lag + blockLength, c); }, {}, {}, 0,
          "samples off the timeline" },
        { "the stream stops while its blocks report underflows",
          [] (std::int64_t t, int c) { return t < 2500 ? returnedAt (t, c) : 0.0f; },
          [] (std::int64_t t0) { return t0 >= 2500; }, {}, 0, "the returned stream stopped" },
        { "no returned audio after a reset's window",
          [] (std::int64_t t, int c) { return t < 2000 ? returnedAt (t, c) : 0.0f; },
          {}, { { 2000, runLength + 1, "reset" } }, 0, "no returned audio after the reset window" },
        { "a converter's edge on a link at the host's rate",
          edgeAfterBreak,
          [] (std::int64_t t0) { return t0 == 2000; }, {}, 0, "samples off the timeline" },

        { "every block reports an underflow", returnedAt, [] (std::int64_t) { return true; }, {}, 0,
          "reported an underflow yet carried the rack's audio throughout" },

        // Streams that must pass.
        { "the exact stream", returnedAt },
        { "silence and the dry input inside a window",
          [] (std::int64_t t, int c) { return inside (t, 2000, 2100) ? 0.0f : inside (t, 2100, 2300) ? inputAt (t - lag, c) : returnedAt (t, c); },
          {}, { { 2000, 2300, "reset" } } },
        { "silence in blocks that report an underflow",
          [] (std::int64_t t, int c) { return inside (t, 2000, 2100) || inside (t, 2230, 2250) ? 0.0f : returnedAt (t, c); },
          [] (std::int64_t t0) { return inside (t0, 2000, 2100) || t0 == 2200; } },
        { "a run that ends inside a window that need not end",
          [] (std::int64_t t, int c) { return t < 2000 ? returnedAt (t, c) : inputAt (t - lag, c); },
          {}, { { 2000, runLength + 1, "connection lost", false, false } } },
        { "a converter's edge after silence in underflow blocks",
          edgeAfterBreak,
          [] (std::int64_t t0) { return t0 == 2000; }, {}, 20 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto checker = check (c);
        const auto problems = checker.problems();
        if (c.problem == nullptr)
        {
            EXPECT_TRUE (problems.empty()) << checker.describe();
            continue;
        }
        bool found = false;
        for (const auto& p : problems)
            found = found || p.find (c.problem) != std::string::npos;
        EXPECT_TRUE (found) << "expected \"" << c.problem << "\": " << checker.describe();
    }
}
