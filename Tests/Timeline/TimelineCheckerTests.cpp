// The timeline checker on made-up streams: a resampled link's returned audio
// may ring for a moment into a break (the far end played silence) as it
// rings out of one; anything longer, or any such sample on a link at the
// host's rate, is off the timeline.
#include "TimelineChecker.h"

#include <gtest/gtest.h>

#include <cmath>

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
