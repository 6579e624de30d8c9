// The round-trip probe against a simulator that answers its pings late:
// ten exchanges averaged into connDelayMs, a reset when it moves by more
// than 50 ms, later answers ignored, and the round trip restored on a grant.
#include "SessionRig.h"

#include <gtest/gtest.h>

using namespace rkw;
using namespace rkw::test;
using Id = ClientAudio::msg_base;

namespace
{
constexpr int stepTimeoutMs = 20000;

struct Rig : SessionRig
{
    Rig (double pingDelayMs, SettingValues settings, int pingTimerMs = 10000)
        : SessionRig (48000.0, settings, [=] (sim::Scenario& s) { s.pingDelayMs = pingDelayMs; }, options (pingTimerMs))
    {
    }

    static SessionOptions options (int pingTimerMs)
    {
        auto o = testOptions();
        o.pingTimerMs = pingTimerMs;
        return o;
    }

    // Resets logged from the granted response up to the line with `prefix`.
    int resetsBetweenGrantAnd (const std::string& prefix) const
    {
        int n = 0;
        bool granted = false;
        for (const auto& line : log->snapshot())
        {
            if (line.rfind ("conn rsp, granted: 1", 0) == 0)
                granted = true;
            else if (granted && line.rfind (prefix, 0) == 0)
                return n;
            else if (granted && line.rfind ("reset, delayMs: ", 0) == 0)
                ++n;
        }
        return -1;
    }
};

struct ProbeCase
{
    const char* name;
    double pingDelayMs;
    bool resets;
};

std::ostream& operator<< (std::ostream& os, const ProbeCase& c)
{
    return os << c.name;
}

class SessionPingProbe : public ::testing::TestWithParam<ProbeCase>
{
};
}

TEST_P (SessionPingProbe, TenExchangesSetTheConnectionDelayAndALargeChangeResets)
{
    const auto& c = GetParam();
    Rig rig (c.pingDelayMs, { { "delaySize", 2 }, { "format", 2 }, { "connDelayMs", 6 }, { "enableIdleTimeout", "no" } });
    ASSERT_TRUE (rig.connect());
    ASSERT_TRUE (pumpUntil ([&] { return rig.log->containsPrefix ("connDelayMs: "); }, stepTimeoutMs));
    // Ten back to back, and no eleventh before the ping timer.
    EXPECT_EQ (rig.simulator->recordedMessages (Id::PING_REQ).size(), 10u);

    const int half = int (c.pingDelayMs / 2);
    const int connDelay = rig.session().getConnDelayMs();
    // The session's millisecond clock may read each end of an exchange up to
    // a millisecond apart.
    EXPECT_GE (connDelay, half - 1);
    EXPECT_LE (connDelay, half + 25) << "half of the mean answer time";
    // Kept in the settings right after it is logged.
    EXPECT_TRUE (pumpUntil ([&] { return rig.session().getUserSettings().getIntValue ("connDelayMs") == connDelay; }, stepTimeoutMs));
    // The granted response resets once itself; a change above 50 ms once more.
    EXPECT_EQ (rig.resetsBetweenGrantAnd ("connDelayMs: "), c.resets ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P (Probes, SessionPingProbe,
                          ::testing::Values (ProbeCase { "slow_200ms", 200.0, true }, ProbeCase { "near_60ms", 60.0, false }),
                          [] (const ::testing::TestParamInfo<ProbeCase>& info) { return std::string (info.param.name); });

TEST (SessionPing, AnswersAfterTheTenthChangeNothing)
{
    Rig rig (200.0, { { "delaySize", 2 }, { "format", 2 }, { "connDelayMs", 6 }, { "enableIdleTimeout", "no" } }, 100);
    ASSERT_TRUE (rig.connect());
    ASSERT_TRUE (pumpUntil ([&] { return rig.log->containsPrefix ("connDelayMs: "); }, stepTimeoutMs));
    const int connDelay = rig.session().getConnDelayMs();
    const int resets = rig.log->countPrefix ("reset, delayMs: ");

    // The ping timer's pings now come back at once; were they counted, the
    // mean would fall.
    rig.simulator->setPingDelayMs (0.0);
    ASSERT_TRUE (rig.simulator->waitForSent (Id::PING_RSP, 15, stepTimeoutMs));
    // A logged message behind the last answer: once it is handled, so are they.
    ClientAudio::msg_base marker;
    marker.set_id (Id::ERROR_MESSAGE);
    marker.mutable_error_message();
    rig.simulator->sendEnvelope (marker);
    ASSERT_TRUE (pumpUntil ([&] { return rig.log->containsPrefix ("received msg: ERROR_MESSAGE"); }, stepTimeoutMs));

    EXPECT_EQ (rig.session().getConnDelayMs(), connDelay);
    EXPECT_EQ (rig.log->countPrefix ("connDelayMs: "), 1);
    EXPECT_EQ (rig.log->countPrefix ("reset, delayMs: "), resets);
}

// Answers after the ten exchanges (a late duplicate, one the server sends
// of its own accord) send nothing: were each to ask again, every answer
// would bring another question, for ever. Counted on the wire.
TEST (SessionPing, AnAnswerAfterTheTenExchangesSendsNoPing)
{
    // No ping timer during the test: every PING_REQ is the probe's.
    Rig rig (0.0, { { "delaySize", 2 }, { "format", 2 }, { "connDelayMs", 6 }, { "enableIdleTimeout", "no" } }, 3600000);
    ASSERT_TRUE (rig.connect());
    ASSERT_TRUE (pumpUntil ([&] { return rig.log->containsPrefix ("connDelayMs: "); }, stepTimeoutMs));
    ASSERT_EQ (rig.simulator->recordedMessages (Id::PING_REQ).size(), 10u);

    ClientAudio::msg_base answer;
    answer.set_id (Id::PING_RSP);
    answer.mutable_ping_rsp();
    for (int i = 0; i < 3; ++i)
        rig.simulator->sendEnvelope (answer);
    ClientAudio::msg_base marker;
    marker.set_id (Id::ERROR_MESSAGE);
    marker.mutable_error_message();
    rig.simulator->sendEnvelope (marker);
    ASSERT_TRUE (pumpUntil ([&] { return rig.log->containsPrefix ("received msg: ERROR_MESSAGE"); }, stepTimeoutMs));

    // A ping the answers sent left ahead of this message (a ping is written
    // at once, while its answer is handled).
    const auto errorsBefore = rig.simulator->recordedMessages (Id::ERROR_MESSAGE).size();
    rig.session().sendErrorMessage ("after the answers");
    ASSERT_TRUE (rig.simulator->waitForReceived (Id::ERROR_MESSAGE, errorsBefore + 1, stepTimeoutMs));
    EXPECT_EQ (rig.simulator->recordedMessages (Id::PING_REQ).size(), 10u);
    EXPECT_EQ (rig.log->countPrefix ("connDelayMs: "), 1);
}

namespace
{
struct RestoreCase
{
    const char* name;
    int rtdSetting;
    int delaySize;
    int restored;
};

std::ostream& operator<< (std::ostream& os, const RestoreCase& c)
{
    return os << c.name;
}

class SessionRoundTripRestore : public ::testing::TestWithParam<RestoreCase>
{
};
}

TEST_P (SessionRoundTripRestore, AGrantRestoresTheRoundTripCappedAtHalfTheDelay)
{
    const auto& c = GetParam();
    Rig rig (0.0, { { "delaySize", c.delaySize }, { "format", 2 }, { "rtdDelayMs", c.rtdSetting }, { "connDelayMs", 6 },
                    { "enableIdleTimeout", "no" } });
    ASSERT_TRUE (rig.connect());
    EXPECT_EQ (rig.session().getRtdDelayMs(), c.restored);
    EXPECT_TRUE (rig.log->containsPrefix ("conn rsp, restore rtdDelayMs: " + std::to_string (c.restored) + " connDelayMs: 6"));
}

// Delay settings: 2 is 340 ms, 5 is not in the table (1200 ms).
INSTANTIATE_TEST_SUITE_P (Restores, SessionRoundTripRestore,
                          ::testing::Values (RestoreCase { "capped_at_600", 900, 5, 600 },
                                             RestoreCase { "kept_below_the_cap", 100, 5, 100 },
                                             RestoreCase { "capped_at_170", 900, 2, 170 }),
                          [] (const ::testing::TestParamInfo<RestoreCase>& info) { return std::string (info.param.name); });
