/*
 * Checks how RackModel builds rack positions, takes in a received configuration, fills outgoing
 * messages, sets bypass, removes idle units and lists the units in a rack. The larger tests are
 * tables of cases: a loop builds a new rack for each row, runs one RackModel call and compares the
 * result, with SCOPED_TRACE naming the row that failed. Running through them is one convention: a
 * non-empty rack ends in a terminator, a child with 200 on both sides, which is no real position.
 * Some cases leave it out to pin down what happens to the last child then.
 */
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rkw::test
{
namespace
{
using Positions = std::vector<std::pair<int, int>>;
using Status = ClientAudio::equip_status;
constexpr int none = RackModel::noEquipment;

// Units 1 to 3 are ordinary stereo units, 4 links its sides (link type 1),
// 5 stands for a whole chain of hardware.
RackModel::EquipMap standardUnits()
{
    // Omitted fields keep the UnitDesc defaults, so units 1 to 3 get category eq and link type 2.
    // Apart from id and name, unit 5 differs from them only in its category.
    return mapOf ({ makeUnit ({ 1, "Alpha" }), makeUnit ({ 2, "Bravo" }), makeUnit ({ 3, "Charlie" }),
                    makeUnit ({ 4, "Linked", "eq", 1 }), makeUnit ({ 5, "Chain", "chain" }) });
}

// Rows are written exactly as given, unknown ids and 200 included, so a test can feed RackModel
// input that it has to filter.
ClientAudio::msg_configure configureOf (const Positions& rows)
{
    ClientAudio::msg_configure configure;
    for (const auto& [left, right] : rows)
    {
        auto* row = configure.add_rows();
        row->set_left (left);
        row->set_right (right);
    }
    return configure;
}

// Properties are compared by index, so adding, removing or reordering one in createRackPosition
// fails here until the table follows.
TEST (RackPosition, NewPositionHasEveryPropertyWithItsTypeAndDefaultInOrder)
{
    const auto position = RackModel::createRackPosition (1, 2, standardUnits());
    EXPECT_EQ (position.getType(), RackModel::positionType);

    struct Expected
    {
        const char* name;
        juce::var value;
    };
    const Expected expected[] = {
        { "left", 1 },      { "right", 2 },    { "link", 2 },       { "mid_side", 1 },
        { "gain_left", 0 }, { "gain_right", 0 }, { "gain_link", true }, { "mix", 1 },
        { "in", true },     { "bypass", false }, { "analog", false },   { "initialized", false },
    };
    ASSERT_EQ (position.getNumProperties(), static_cast<int> (std::size (expected)));
    for (int i = 0; i < position.getNumProperties(); ++i)
    {
        SCOPED_TRACE (expected[i].name);
        const auto name = position.getPropertyName (i);
        EXPECT_EQ (name.toString(), juce::String (expected[i].name));
        const auto& value = position[name];
        // Equality of juce::var converts between types, so an int 1 would equal true. The type is
        // therefore checked apart from the value.
        EXPECT_EQ (value.isBool(), expected[i].value.isBool());
        EXPECT_EQ (value.isInt(), expected[i].value.isInt());
        EXPECT_EQ (value, expected[i].value);
    }
}

// Link mode 1 needs the same link type 1 unit on both sides: 4/4 gives 1, while 4/1 and 4/200 give
// 2. For 200/200 a plain map lookup would find a linking unit here, yet the terminator has to stay
// at 2.
TEST (RackPosition, LinkIsNoneOnlyForALinkTypeOneUnitOnBothSides)
{
    auto units = standardUnits();
    // A linking unit registered under id 200 must not count: 200 is never a unit.
    units[none] = makeUnit ({ none, "Ghost", "eq", 1 });
    struct Case
    {
        int left, right, link;
    };
    const Case cases[] = {
        { 4, 4, 1 },       // linking unit on both sides
        { 4, none, 2 },    // only one side
        { 4, 1, 2 },       // another unit on the right
        { 1, 1, 2 },       // link type 2
        { 77, 77, 2 },     // unknown unit
        { none, none, 2 }, // terminator
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.left) + "/" + juce::String (c.right));
        EXPECT_EQ (static_cast<int> (RackModel::createRackPosition (c.left, c.right, units)[RackModel::link]), c.link);
    }
}

// Each side is judged on its own: an unknown id or 200 becomes an empty side, a lone right unit
// moves to the left, and a row without any unit is dropped. Rows 1/2, 3/999 and 998/997 thus end
// as 1/2, 3/200 and the terminator 200/200. When no row survives, the rack has no children at all.
TEST (ReceivedConfigure, KeepsKnownUnitsAndTerminatesOnlyANonEmptyRack)
{
    auto units = standardUnits();
    units[none] = makeUnit ({ none, "Ghost" });
    struct Case
    {
        const char* name;
        Positions rows;
        Positions expected;
    };
    const Case cases[] = {
        { "known, one unknown side, none known", { { 1, 2 }, { 3, 999 }, { 998, 997 } },
          { { 1, 2 }, { 3, none }, { none, none } } },
        { "no rows", {}, {} },
        { "only unknown units", { { 998, 997 } }, {} },
        { "unknown left keeps the right unit on the left", { { 999, 2 } }, { { 2, none }, { none, none } } },
        { "200 is never a unit", { { none, 1 }, { none, none } }, { { 1, none }, { none, none } } },
        { "stereo unit", { { 4, 4 } }, { { 4, 4 }, { none, none } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The received rack starts with leftovers of an earlier configuration.
        auto received = rackOf ({ { 5, 5 }, { 1, 1 } }, units);
        // The call has to replace the whole content: the three children built above, terminator
        // included, must not show up in the result.
        RackModel::applyReceivedConfigure (configureOf (c.rows), units, received);
        EXPECT_EQ (positionsOf (received), c.expected);
    }
}

TEST (ReceivedConfigure, PositionsGetTheirDefaults)
{
    const auto units = standardUnits();
    juce::ValueTree received (RackModel::rackType);
    // The unknown 999 leaves unit 1 with an empty right side, so the rack gets 4/4, 1/200 and the
    // terminator.
    RackModel::applyReceivedConfigure (configureOf ({ { 4, 4 }, { 1, 999 } }), units, received);
    ASSERT_EQ (received.getNumChildren(), 3);
    EXPECT_EQ (static_cast<int> (received.getChild (0)[RackModel::link]), 1);
    EXPECT_EQ (static_cast<int> (received.getChild (1)[RackModel::link]), 2);
    EXPECT_TRUE (static_cast<bool> (received.getChild (1)[RackModel::in]));
    EXPECT_FALSE (static_cast<bool> (received.getChild (1)[RackModel::initialized]));
}

// A position with one empty side is still real and gets a row: of the four children here, the
// first three are sent and the closing 200/200 is not.
TEST (Configure, RowsComeFromEveryPositionButTheTerminator)
{
    const auto units = standardUnits();
    auto rack = rackOf ({ { 1, 2 }, { 4, 4 }, { 3, none } }, units);
    rack.getChild (1).setProperty (RackModel::analog, true, nullptr);

    // The restored tree holds text instead of ints and bools, and both forms have to give the same
    // rows.
    for (const auto& [name, tree] : { std::pair { "fresh", rack }, std::pair { "restored", throughXml (rack) } })
    {
        SCOPED_TRACE (name);
        ClientAudio::msg_configure configure;
        configure.add_rows()->set_left (42); // leftovers are replaced
        RackModel::fillConfigure (tree, configure);
        ASSERT_EQ (configure.rows_size(), 3);
        const bool analog[] = { false, true, false };
        const Positions expected = { { 1, 2 }, { 4, 4 }, { 3, none } };
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (configure.rows (i).left(), expected[(size_t) i].first);
            EXPECT_EQ (configure.rows (i).right(), expected[(size_t) i].second);
            EXPECT_EQ (configure.rows (i).analog(), analog[i]);
            EXPECT_EQ (configure.rows (i).value_3(), 0);
            EXPECT_EQ (configure.rows (i).value_4(), 0);
        }
    }

    ClientAudio::msg_configure empty;
    RackModel::fillConfigure (juce::ValueTree (RackModel::rackType), empty);
    EXPECT_EQ (empty.rows_size(), 0);
}

// A chain unit in the first position keeps the delay at 12 ms even with three positions. In the
// other cases the expected value is 12 ms for each real position: three give 3 * 12 = 36, and a
// single one gives 12 although its terminator makes two children.
TEST (Configure, ProcessingDelayDependsOnTheFirstUnit)
{
    const auto units = standardUnits();
    struct Case
    {
        const char* name;
        Positions positions;
        int expectedMs;
    };
    const Case cases[] = {
        { "empty rack", {}, 0 },
        { "chain unit first", { { 5, 5 }, { 1, 1 }, { 2, 2 } }, 12 },
        { "chain unit later", { { 1, 1 }, { 5, 5 }, { 2, 2 } }, 36 },
        { "other category", { { 1, 1 }, { 2, 2 }, { 3, 3 } }, 36 },
        { "unknown first unit", { { 99, 99 }, { 2, 2 }, { 3, 3 } }, 36 },
        { "one position", { { 1, 1 } }, 12 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (RackModel::rackProcessingDelayMs (rackOf (c.positions, units), units), c.expectedMs);
    }
}

// Stored gains are decibels and sent gains are linear factors, 10^(dB / 20): -6 gives 0.501187, 20
// gives 10 and -20 gives 0.1. A position whose in property is false is sent with mix 0, even with
// 0.7 stored. The mid/side flag is true for mode 2, while the default mode 1 and mode 3 both give
// false.
TEST (AudioLink, CarriesLinearGainsMixAndFlags)
{
    const auto units = standardUnits();
    struct Case
    {
        const char* name;
        std::vector<std::pair<const juce::Identifier*, juce::var>> properties;
        float mix, gainLeft, gainRight;
        bool midSide, analog, bypass;
    };
    const Case cases[] = {
        { "defaults", {}, 1.0f, 1.0f, 1.0f, false, false, false },
        { "minus 6 dB left", { { &RackModel::gainLeft, -6 } }, 1.0f, 0.501187f, 1.0f, false, false, false },
        { "real-valued gains", { { &RackModel::gainLeft, 2.5 }, { &RackModel::gainRight, -6.5 } },
          1.0f, 1.333521f, 0.473151f, false, false, false },
        { "gain strip limits", { { &RackModel::gainLeft, 20.0 }, { &RackModel::gainRight, -20.0 } },
          1.0f, 10.0f, 0.1f, false, false, false },
        { "switched out", { { &RackModel::mix, 0.7 }, { &RackModel::in, false } }, 0.0f, 1.0f, 1.0f, false, false, false },
        { "partial mix", { { &RackModel::mix, 0.25 } }, 0.25f, 1.0f, 1.0f, false, false, false },
        { "mid/side", { { &RackModel::midSide, 2 } }, 1.0f, 1.0f, 1.0f, true, false, false },
        { "link mode 3 is not mid/side", { { &RackModel::midSide, 3 } }, 1.0f, 1.0f, 1.0f, false, false, false },
        { "analog and bypassed", { { &RackModel::analog, true }, { &RackModel::bypass, true } },
          1.0f, 1.0f, 1.0f, false, true, true },
    };
    for (const auto& c : cases)
    {
        // The position under test is the second one, so reading the first child by mistake would
        // yield defaults and fail the rows that change something.
        auto rack = rackOf ({ { 3, 3 }, { 1, 2 } }, units);
        for (const auto& [property, value] : c.properties)
            rack.getChild (1).setProperty (*property, value, nullptr);

        for (const auto& [form, tree] : { std::pair { "fresh", rack }, std::pair { "restored", throughXml (rack) } })
        {
            SCOPED_TRACE (juce::String (c.name) + ", " + form);
            ClientAudio::msg_set_audio_link link;
            RackModel::fillAudioLink (tree, 1, link);
            EXPECT_EQ (link.position(), 1);
            EXPECT_FLOAT_EQ (link.mix(), c.mix);
            // The tolerance scales with the expected gain, so 10 and 0.1 are checked to the same
            // relative precision.
            EXPECT_NEAR (link.gain_left(), c.gainLeft, 1e-5f * c.gainLeft);
            EXPECT_NEAR (link.gain_right(), c.gainRight, 1e-5f * c.gainRight);
            EXPECT_EQ (link.mid_side(), c.midSide);
            EXPECT_EQ (link.analog(), c.analog);
            EXPECT_EQ (link.bypass(), c.bypass);
            EXPECT_EQ (link.spare_float(), 0.0f);
        }
    }
}

// ValueTree::getChild returns an invalid tree for an index out of range, and its properties read
// as void, hence as 0 or false. That fits a mix of 0 instead of the usual default 1, and a gain of
// 0 dB, which is the factor 1. The index itself is expected back unchanged, even -1.
TEST (AudioLink, PositionOutsideTheRackReadsAsEmpty)
{
    const auto units = standardUnits();
    const auto rack = rackOf ({ { 1, 1 } }, units);
    for (int index : { 5, -1 })
    {
        SCOPED_TRACE (index);
        ClientAudio::msg_set_audio_link link;
        RackModel::fillAudioLink (rack, index, link);
        EXPECT_EQ (link.position(), index);
        EXPECT_EQ (link.mix(), 0.0f);
        EXPECT_EQ (link.gain_left(), 1.0f);
        EXPECT_EQ (link.gain_right(), 1.0f);
        EXPECT_FALSE (link.mid_side() || link.analog() || link.bypass());
    }
}

// The returned indices name the positions that were set, 0 and 1 for two positions and a
// terminator. The last child is left out whatever it holds, so a single unterminated position
// yields an empty list.
TEST (BypassAll, SetsEveryRealPositionAndNamesThemForSending)
{
    const auto units = standardUnits();
    struct Case
    {
        const char* name;
        Positions positions;
        bool terminate;
        std::vector<int> expected;
    };
    const Case cases[] = {
        { "two positions", { { 1, 1 }, { 2, 3 } }, true, { 0, 1 } },
        { "empty rack", {}, true, {} },
        { "one child only", { { 1, 1 } }, false, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto rack = rackOf (c.positions, units, c.terminate);
        EXPECT_EQ (RackModel::setBypassAll (rack, true), c.expected);
        for (int i = 0; i < rack.getNumChildren(); ++i)
        {
            // The terminator counts as not real, so a bypass set on it would fail the check below.
            const bool isReal = i < RackModel::numRealPositions (rack);
            EXPECT_EQ (static_cast<bool> (rack.getChild (i)[RackModel::bypass]), isReal) << i;
        }
        RackModel::setBypassAll (rack, false);
        for (const auto& position : rack)
            EXPECT_FALSE (static_cast<bool> (position[RackModel::bypass]));
    }
}

// The left unit alone decides: under the free rule 1/3 goes and 3/1 stays. Free means 0 minutes
// per credit. The paid rule takes units with a non-zero rate unless their state is RESERVED, so
// unit 4, which is RESERVED_IN_USE, goes as well. If just the terminator would remain, it is
// removed too and the rack ends up without children.
TEST (IdleRemoval, EachRuleRemovesOnlyItsUnits)
{
    // 1 free, 2 paid and reserved by the user, 3 paid, 4 paid (8 minutes a credit).
    const auto units = mapOf ({
        makeUnit ({ 1, "Free" }, { 0.0f }),
        makeUnit ({ 2, "Reserved" }, { 5.0f, 0.0, 0, {}, Status::RESERVED }),
        makeUnit ({ 3, "Paid" }, { 5.0f }),
        makeUnit ({ 4, "Paid too" }, { 8.0f, 0.0, 0, {}, Status::RESERVED_IN_USE }),
    });
    using Rule = RackModel::IdleRule;
    struct Case
    {
        const char* name;
        Rule rule;
        Positions positions;
        bool terminate;
        Positions expected;
        bool changed;
    };
    const Case cases[] = {
        { "free unit alone: rack emptied", Rule::freeUnits, { { 1, 1 } }, true, {}, true },
        { "free units among paid ones", Rule::freeUnits, { { 1, 1 }, { 3, 3 }, { 1, 3 } }, true,
          { { 3, 3 }, { none, none } }, true },
        { "paid units stay for the free rule", Rule::freeUnits, { { 3, 3 }, { 2, 2 } }, true,
          { { 3, 3 }, { 2, 2 }, { none, none } }, false },
        { "the left unit decides", Rule::freeUnits, { { 3, 1 } }, true, { { 3, 1 }, { none, none } }, false },
        { "unknown units stay", Rule::freeUnits, { { 99, 99 } }, true, { { 99, 99 }, { none, none } }, false },
        { "paid rule spares reserved and free units", Rule::paidUnreservedUnits,
          { { 3, 3 }, { 2, 2 }, { 1, 1 }, { 4, 4 } }, true, { { 2, 2 }, { 1, 1 }, { none, none } }, true },
        { "paid rule empties a paid rack", Rule::paidUnreservedUnits, { { 3, 3 }, { 4, 4 } }, true, {}, true },
        { "unknown units stay for the paid rule", Rule::paidUnreservedUnits, { { 99, 3 } }, true,
          { { 99, 3 }, { none, none } }, false },
        { "empty rack", Rule::freeUnits, {}, true, {}, false },
        // A rack without its terminator: the last child is never examined and a
        // lone real position is not taken for a terminator.
        { "unterminated lone position stays", Rule::freeUnits, { { 1, 1 } }, false, { { 1, 1 } }, false },
        { "unterminated rack", Rule::freeUnits, { { 1, 1 }, { 1, 1 } }, false, { { 1, 1 } }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto rack = rackOf (c.positions, units, c.terminate);
        EXPECT_EQ (RackModel::removeIdleUnits (rack, units, c.rule), c.changed);
        EXPECT_EQ (positionsOf (rack), c.expected);
    }
}

TEST (IdleRemoval, RemovalKeepsTheSurvivorsProperties)
{
    const auto units = mapOf ({ makeUnit ({ 1, "Free" }), makeUnit ({ 3, "Paid" }, { 5.0f }) });
    auto rack = rackOf ({ { 1, 1 }, { 3, 3 }, { 1, 1 } }, units);
    // The free positions on both sides go, so this one moves from index 1 to 0, followed by the
    // terminator. Finding 0.4 there shows that its properties were carried over, since a position
    // rebuilt by createRackPosition would have mix 1.
    rack.getChild (1).setProperty (RackModel::mix, 0.4, nullptr);
    ASSERT_TRUE (RackModel::removeIdleUnits (rack, units, RackModel::IdleRule::freeUnits));
    ASSERT_EQ (rack.getNumChildren(), 2);
    EXPECT_DOUBLE_EQ (static_cast<double> (rack.getChild (0)[RackModel::mix]), 0.4);
}

// The status line takes distinct ids in ascending order, while the charge list goes position by
// position, left before right, and repeats a unit for each position that holds it. For 1/200
// followed by 1/3 that gives 1, 3 against 1, 1, 3. A unit on both sides of one position is charged
// once.
TEST (RackUnits, StatusLineAndChargedUnitsWalkTheRackDifferently)
{
    const auto units = standardUnits();
    struct Case
    {
        const char* name;
        Positions positions;
        bool terminate;
        std::vector<int> statusIds;
        // The charge list covers the last child too. A terminator adds nothing to it, because both
        // its sides are empty.
        std::vector<int> chargedIds;
    };
    const Case cases[] = {
        { "stereo unit counts once", { { 1, 1 } }, true, { 1 }, { 1 } },
        { "two sides", { { 2, 1 } }, true, { 1, 2 }, { 2, 1 } },
        { "unit in two positions", { { 1, none }, { 1, 3 } }, true, { 1, 3 }, { 1, 1, 3 } },
        { "unknown and empty sides skipped", { { 99, none }, { none, 2 } }, true, { 2 }, { 2 } },
        // Without a terminator the status line still leaves out the last child.
        { "unterminated", { { 1, 1 }, { 2, 2 } }, false, { 1 }, { 1, 2 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto rack = rackOf (c.positions, units, c.terminate);
        EXPECT_EQ (RackModel::rackEquipmentIds (rack, units), c.statusIds);
        std::vector<int> charged;
        for (const auto& unit : RackModel::rackChargedUnits (rack, units))
            charged.push_back (unit->equipId);
        EXPECT_EQ (charged, c.chargedIds);
    }
}
}
}
