/*
 * Feeds short hand-made blocks through single units and through a whole rack, and compares samples
 * and meter readings with values worked out by hand. A rack test adds units under an id,
 * configures rows that name those ids for the left and right side, and then processes the channel
 * buffers in place. Readings build up while audio is processed and are taken afterwards in one go.
 */
#include "RackProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rkw::sim
{
namespace
{
// About 6.0206 dB. It is computed because a plain 6 dB is a factor of about 1.995, while this
// value converts back to exactly 2 and allows comparisons without a tolerance.
const float twiceDb = float (20.0 * std::log10 (2.0));

TEST (SimUnit, GainControlInDecibelsGivesExactFactors)
{
    struct Case
    {
        float db;
        float factor;
    };
    for (const auto c : { Case { twiceDb, 2.0f }, Case { -twiceDb, 0.5f }, Case { 0.0f, 1.0f }, Case { 20.0f, 10.0f } })
    {
        SimUnit gain (SimUnit::Kind::gain);
        gain.setControl (0, c.db);
        EXPECT_EQ (gain.factor(), c.factor) << c.db << " dB";
        EXPECT_EQ (gain.process (0.25f), 0.25f * c.factor);
        EXPECT_EQ (gain.control (0), c.db);
    }

    // Only the unit's own control index changes its character.
    SimUnit other (SimUnit::Kind::gain, 3);
    other.setControl (0, 12.0f);
    EXPECT_EQ (other.process (0.5f), 0.5f);
    other.setControl (3, twiceDb);
    EXPECT_EQ (other.process (0.5f), 1.0f);
}

TEST (SimUnit, SaturatorSoftClipsSymmetrically)
{
    SimUnit sat (SimUnit::Kind::saturator);
    sat.setControl (0, twiceDb);
    // The drive of 2 acts before the curve, so 0.5 becomes tanh (1), about 0.762. For 100 the
    // result rounds to 1 in a float, which is why the upper bound includes 1.
    for (const float x : { 0.1f, 0.5f, 1.0f, 4.0f, 100.0f })
    {
        const float y = sat.process (x);
        EXPECT_LE (y, 1.0f);
        EXPECT_GT (y, 0.0f);
        EXPECT_EQ (sat.process (-x), -y);
        EXPECT_NEAR (y, std::tanh (2.0f * x), 1e-6f);
    }
    EXPECT_EQ (SimUnit (SimUnit::Kind::passThrough).process (0.3f), 0.3f);
}

TEST (RackProcessor, AudioLinkSettingsShapeTheSignal)
{
    struct Case
    {
        const char* what;
        RackProcessor::Link link;
        int right;
        float left, rightOut;
    };
    RackProcessor::Link mixHalf;
    mixHalf.mix = 0.5f;
    RackProcessor::Link bypass;
    bypass.bypass = true;
    RackProcessor::Link gains;
    gains.gainLeft = 0.5f;
    gains.gainRight = 2.0f;
    RackProcessor::Link midSide;
    midSide.midSide = true;
    RackProcessor::Link dry;
    dry.mix = 0.0f;
    // The inputs are 0.25 and -0.125 and the unit doubles. Mix 0.5 gives 0.5 * 0.25 + 0.5 * 0.5 =
    // 0.375 on the left, and the input gains give -0.125 * 2 * 2 = -0.5 on the right. Mid/side
    // matches the defaults because doubling mid and side and converting back doubles left and
    // right.
    const Case cases[] = {
        { "defaults", {}, 1, 0.5f, -0.25f },
        { "mix 0.5", mixHalf, 1, 0.375f, -0.1875f },
        { "mix 0", dry, 1, 0.25f, -0.125f },
        { "bypass", bypass, 1, 0.25f, -0.125f },
        { "input gains", gains, 1, 0.25f, -0.5f },
        { "mid/side round trip", midSide, 1, 0.5f, -0.25f },
        { "empty right side", {}, RackProcessor::emptySide, 0.5f, -0.125f },
    };
    for (const auto& c : cases)
    {
        RackProcessor rack;
        SimUnit gain (SimUnit::Kind::gain);
        gain.setControl (0, twiceDb);
        rack.addUnit (1, gain);
        rack.configure ({ { 1, c.right, false } });
        rack.setLink (0, c.link);
        std::vector<std::vector<float>> ch { std::vector<float> (8, 0.25f), std::vector<float> (8, -0.125f),
                                             std::vector<float> (8, 0.75f) };
        rack.process (ch, 8);
        EXPECT_FLOAT_EQ (ch[0][7], c.left) << c.what;
        EXPECT_FLOAT_EQ (ch[1][7], c.rightOut) << c.what;
        EXPECT_EQ (ch[2][7], 0.75f) << c.what << ": channels beyond the pair pass unchanged";
    }
}

TEST (RackProcessor, PositionsRunInOrderAndMeterWhatTheyProcess)
{
    RackProcessor rack;
    SimUnit gain (SimUnit::Kind::gain);
    gain.setControl (0, twiceDb);
    rack.addUnit (1, gain);
    rack.addUnit (2, SimUnit (SimUnit::Kind::saturator));
    rack.configure ({ { 1, 1, false }, { 2, 2, false } });

    std::vector<std::vector<float>> ch { { 0.3f, -0.6f }, { 0.1f, 0.2f } };
    rack.process (ch, 2);
    // The saturator's own control was never set, so it adds no drive: -0.6, doubled by the first
    // position, reaches the curve as -1.2.
    EXPECT_NEAR (ch[0][1], std::tanh (-1.2f), 1e-6f);

    auto levels = rack.takeLevels();
    ASSERT_TRUE (levels.processed);
    ASSERT_EQ (levels.positions.size(), 2u);
    // Levels are peak magnitudes taken after the position's unit: -0.6 doubled reads 1.2 and
    // clips, 0.2 doubled reads 0.4.
    EXPECT_FLOAT_EQ (levels.positions[0].left, 1.2f);
    EXPECT_TRUE (levels.positions[0].clipLeft);
    EXPECT_FALSE (levels.positions[0].clipRight);
    EXPECT_FLOAT_EQ (levels.positions[0].right, 0.4f);
    EXPECT_FALSE (levels.positions[1].clipLeft) << "the saturator's output never reaches full scale";
    // Unit levels are looked up by unit id, so 1 means the gain and not the second position. Its
    // input is the louder side, 0.6 against 0.2.
    EXPECT_FLOAT_EQ (levels.units[1].input, 0.6f);
    EXPECT_FLOAT_EQ (levels.units[1].output, 1.2f);

    EXPECT_FALSE (rack.takeLevels().processed) << "a take starts a new measurement";
}

TEST (RackProcessor, RefusesWhatItCannotHold)
{
    RackProcessor rack;
    EXPECT_FALSE (rack.setControl (9, 0, 1.0f));
    EXPECT_FALSE (rack.setLink (-1, {}));
    // Positions count from 0, so maxPositions itself is already one too far.
    EXPECT_FALSE (rack.setLink (RackProcessor::maxPositions, {}));
    std::vector<RackProcessor::Row> many (RackProcessor::maxPositions + 5);
    // The result is the number of rows taken, which leaves out the five surplus ones.
    EXPECT_EQ (rack.configure (many), std::size_t (RackProcessor::maxPositions));
    // Unknown units pass audio unchanged.
    rack.configure ({ { 77, 78, false } });
    std::vector<std::vector<float>> ch { { 0.3f }, { 0.1f } };
    rack.process (ch, 1);
    EXPECT_EQ (ch[0][0], 0.3f);
    EXPECT_EQ (ch[1][0], 0.1f);
}
}
}
