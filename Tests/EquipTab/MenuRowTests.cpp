/*
 * Checks the text, colour and disabling that a menu row gets from its units, rack ids, price and
 * credits. Each table row goes through the static ChainMenuItem::statusFor and the three fields of
 * the result are compared, so no component or session is needed. Several rows meet the conditions
 * of two rules at once, which pins the order of the rules as well as their results.
 */
#include "ChainMenuItem.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rkw::test
{
namespace
{
using Facts = ChainMenuItem::UnitFacts;

Facts unit (int id, int state = 1, int rackState = 0)
{
    Facts f;
    f.equipId = id;
    f.state = state;
    f.rackState = rackState;
    return f;
}

// Each helper changes its own copy and returns it, so they nest: needingUpdate (notOffered (unit
// (2))) sets both flags on one unit.
Facts needingUpdate (Facts f) { f.needsUpdate = true; return f; }
Facts notOffered (Facts f) { f.offered = false; return f; }
Facts firstOfChain (Facts f) { f.firstOfChain = true; return f; }

struct RowCase
{
    const char* what;
    std::vector<Facts> units;
    int includeRack;
    // Tells whose rack a unit of rack state 2 is in: for unit 1, { 1, 1, 200, 200 } gives the
    // price and { 5, 5 } gives "In Rack".
    std::vector<int> rackIds;
    bool studio;
    float price;
    // Need not cover the price: 3.0 credits are enough at 12.5 an hour, 0.05 are not.
    float credits;
    const char* text;
    juce::uint32 colour;
    bool disables;
};
}

TEST (MenuRows, AGroupsStatusIsTheFirstRuleThatHolds)
{
    constexpr juce::uint32 white = 0xFFFFFFFF, green = 0xFF90EE90, orange = 0xFFE56728;
    const RowCase cases[] = {
        { "update before every other rule", { unit (1, 7, 1), needingUpdate (notOffered (unit (2))) }, 0, {}, false, 1.0f, 5.0f, "Update Plugin", orange, true },
        { "one unit not offered", { unit (1), notOffered (unit (2)) }, 0, {}, false, 1.0f, 5.0f, "Unavailable", white, true },
        { "one unit out for repair", { unit (1, 7), unit (2) }, 0, {}, false, 1.0f, 5.0f, "Out For Repair", white, true },
        { "all reserved and free to use", { unit (1, 4), unit (2, 4) }, 0, {}, false, 12.5f, 0.0f, "Reserved", green, false },
        { "priced, enough credits", { unit (1, 4), unit (2) }, 0, {}, false, 12.5f, 3.0f, "12.50 cr/hr", white, false },
        { "priced, no credits", { unit (1, 4), unit (2) }, 0, {}, false, 12.5f, 0.05f, "No Credits", white, true },
        { "a price that is not a number", { unit (1) }, 0, {}, false, std::nanf (""), 0.0f, "No Credits", white, true },
        { "cost nothing, even without credits", { unit (1), unit (2) }, 0, {}, false, 0.0f, 0.0f, "Free", green, false },
        { "in my own rack, standing alone", { unit (1, 1, 2), unit (2) }, 0, { 1, 1, 200, 200 }, false, 4.0f, 0.0f, "4.00 cr/hr", white, false },
        { "in a rack, joining the chain", { unit (1, 1, 2), unit (2) }, 1, { 1, 1, 200, 200 }, false, 4.0f, 5.0f, "In Rack", green, true },
        { "in a rack that is not mine", { unit (1, 1, 2), unit (2) }, 0, { 5, 5 }, false, 4.0f, 5.0f, "In Rack", green, true },
        { "used by another account", { unit (1, 1, 1), unit (2) }, 0, {}, false, 4.0f, 5.0f, "Unavailable", white, true },
        { "a rack state beyond the known ones", { unit (1, 1, 3) }, 0, {}, false, 4.0f, 5.0f, "4.00 cr/hr", white, false },
        { "studio: no first-of-chain unit counts as reserved", { unit (1), unit (2) }, 0, {}, true, 4.0f, 0.0f, "Reserved", green, false },
        { "studio: the first of a chain decides", { firstOfChain (unit (1, 1)), unit (2, 4) }, 0, {}, true, 4.0f, 0.0f, "No Credits", white, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto s = ChainMenuItem::statusFor (c.units, c.includeRack, c.rackIds, c.studio, c.price, c.credits);
        EXPECT_EQ (s.text, juce::String (c.text));
        EXPECT_EQ (s.colour, juce::Colour (c.colour));
        EXPECT_EQ (s.disables, c.disables);
    }
    // Without units the text is empty, although a price of 1 and no credits are passed.
    EXPECT_EQ (ChainMenuItem::statusFor ({}, 0, {}, false, 1.0f, 0.0f).text, "");
}
}
