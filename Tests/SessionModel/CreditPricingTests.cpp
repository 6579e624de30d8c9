/*
 * Feeds the credit pricing functions hand-built equipment, racks and accounts, and compares the
 * results with literal texts and amounts. The small builders turn table rows into units, bookings
 * and subscriptions; each table test loops over its rows, with the row's name as the failure
 * trace. The status line tests pin the warning thresholds and their precedence, the hourly rate
 * tests how subscription allowances are spread over units, and the booking tests how allowances,
 * time bank and full quarters combine into a cost. Times derive from one fixed clock value passed
 * in as data, so results don't depend on when the tests run.
 */
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

namespace rkw::test
{
namespace
{
using Status = ClientAudio::equip_status;
// A whole number of seconds, so the division by 1000 that gives startSec loses nothing, and the
// millisecond parts in the expected countdowns come from the offsets alone.
constexpr std::int64_t nowMs = 1700000000000;
const juce::String me = "me@example.com";
const juce::String other = "other@example.com";

// Offsets are milliseconds from nowMs: a negative start is a booking already running, a negative
// end one that is over.
Reservation reservation (std::int64_t startOffsetMs, std::int64_t endOffsetMs, const juce::String& email)
{
    // The counter runs on across the tests, so an id depends on which tests ran before; no
    // expectation may rely on it.
    static int nextId = 1;
    return { nextId++, nowMs + startOffsetMs, nowMs + endOffsetMs, email };
}

// --- status line -----------------------------------------------------------------

struct StatusCase
{
    // Rows fill these fields by position, so a field inserted before `expected` shifts the values
    // of the existing rows, and numeric ones may convert without an error.
    const char* name;
    // Zero makes the unit free, and its countdown is then idleRemovalSecs; a positive value makes
    // it paid, and it follows userIdleSecs instead.
    float minutesPerCredit;
    std::vector<Reservation> reservations;
    int idleRemovalSecs = CreditPricing::noDeadlineSecs;
    int userIdleSecs = CreditPricing::noDeadlineSecs;
    // Time left is credits / creditsPerHour. A rate of zero must give no warning rather than a
    // division result, as before the first status response.
    float credits = 0.0f;
    float creditsPerHour = 0.0f;
    bool senderExists = true;
    std::size_t queueLength = 0;
    juce::String expected;
};

// Puts the row's bookings and price on a single rack unit, so an expected text that names a unit
// always names "Tape Deck". The rack is built from the equipment map, which therefore has to be
// filled first.
CreditPricing::StatusInputs inputsFor (const StatusCase& c)
{
    CreditPricing::StatusInputs inputs;
    inputs.email = me;
    inputs.equipment = mapOf ({ makeUnit ({ 1, "Tape Deck" }, { c.minutesPerCredit, 0.0, 0, {}, Status::AVAILABLE,
                                                               c.reservations }) });
    inputs.rack = rackOf ({ { 1, 1 } }, inputs.equipment);
    inputs.nowMs = nowMs;
    inputs.credits = c.credits;
    inputs.creditsPerHour = c.creditsPerHour;
    inputs.secondsUntilIdleRemoval = c.idleRemovalSecs;
    inputs.secondsUntilUserIdleTimeout = c.userIdleSecs;
    inputs.senderExists = c.senderExists;
    inputs.sendQueueLength = c.queueLength;
    return inputs;
}

// An upcoming booking warns only for another account and only below ten minutes: 545999 ms is cut
// to 545 s, shown as 09:05, while exactly 600000 ms stays silent. The ending warning ignores the
// owner and whether the booking has begun: one from 100 s to 400 s ahead reads 06:40, its end.
// Rows with two bookings show that upcoming wins over ending, even when the end is sooner (180 s
// against 300 s), and that the nearest start wins whatever the list order.
TEST (StatusLine, ReservationsOfTheRackUnits)
{
    const StatusCase cases[] = {
        { "another account's booking in 9:05", 0.0f, { reservation (545999, 4000000, other) },
          86400, 86400, 0, 0, true, 0, "Tape Deck: upcoming reservation, device removal: 09:05" },
        { "another account's booking in 10:00", 0.0f, { reservation (600000, 4000000, other) },
          86400, 86400, 0, 0, true, 0, "" },
        { "the user's own booking is no threat", 0.0f, { reservation (300000, 4000000, me) },
          86400, 86400, 0, 0, true, 0, "" },
        { "e-mails compare exactly", 0.0f, { reservation (300000, 4000000, "Me@example.com") },
          86400, 86400, 0, 0, true, 0, "Tape Deck: upcoming reservation, device removal: 05:00" },
        { "the user's booking ends in 3:00", 0.0f, { reservation (-600000, 180000, me) },
          86400, 86400, 0, 0, true, 0, "Tape Deck: reservation ending, remaining: 03:00" },
        { "any account's booking ending counts", 0.0f, { reservation (-600000, 120500, other) },
          86400, 86400, 0, 0, true, 0, "Tape Deck: reservation ending, remaining: 02:00" },
        { "upcoming comes before ending", 0.0f,
          { reservation (-600000, 180000, me), reservation (300000, 4000000, other) },
          86400, 86400, 0, 0, true, 0, "Tape Deck: upcoming reservation, device removal: 05:00" },
        { "the nearest booking counts", 0.0f,
          { reservation (500000, 4000000, other), reservation (61000, 62000, other) },
          86400, 86400, 0, 0, true, 0, "Tape Deck: upcoming reservation, device removal: 01:01" },
        { "a short booking of the user's yet to start", 0.0f, { reservation (100000, 400000, me) },
          86400, 86400, 0, 0, true, 0, "Tape Deck: reservation ending, remaining: 06:40" },
        { "past bookings are ignored", 0.0f, { reservation (-900000, -1000, other) },
          86400, 86400, 0, 0, true, 0, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (CreditPricing::statusText (inputsFor (c)), c.expected);
    }
}

// The limits are exclusive: 179 s to removal warns and 180 s doesn't; 250001 queued warns and
// 250000 doesn't. For credits, 1 / 15 of an hour is 240 s, shown as 04:00, while 1 / 12 is 300 s
// and silent. Negative times keep the sign in both parts, so -75 s prints as -1:-15. The quotient
// of 3.0e38 and 1.0e-30 is beyond float and int range, so it has to be handled before any
// conversion to whole seconds. The last rows fix the precedence: unit warning, then credits, then
// queue.
TEST (StatusLine, IdleCreditsAndQueue)
{
    const StatusCase cases[] = {
        { "free unit, 179 s to removal", 0.0f, {}, 179, 86400, 0, 0, true, 0,
          "Tape Deck: idle, device removal: 02:59" },
        { "free unit, 180 s to removal", 0.0f, {}, 180, 86400, 0, 0, true, 0, "" },
        { "free unit ignores the user timeout", 0.0f, {}, 86400, 100, 0, 0, true, 0, "" },
        { "paid unit follows the user timeout", 5.0f, {}, 86400, 100, 0, 0, true, 0,
          "Tape Deck: idle, device removal: 01:40" },
        { "paid unit ignores idle removal", 5.0f, {}, 10, 86400, 0, 0, true, 0, "" },
        { "overdue deadline keeps its sign", 0.0f, {}, -75, 86400, 0, 0, true, 0,
          "Tape Deck: idle, device removal: -1:-15" },
        { "one credit at 15 an hour", 0.0f, {}, 86400, 86400, 1.0f, 15.0f, true, 0,
          "Low credits, device removal: 04:00" },
        { "one credit at 12 an hour", 0.0f, {}, 86400, 86400, 1.0f, 12.0f, true, 0, "" },
        { "overdrawn", 0.0f, {}, 86400, 86400, -0.5f, 15.0f, true, 0, "Low credits, device removal: -2:00" },
        { "no status response yet", 0.0f, {}, 86400, 86400, 0.0f, 0.0f, true, 0, "" },
        { "balance beyond any count", 0.0f, {}, 86400, 86400, 3.0e38f, 1.0e-30f, true, 0, "" },
        { "congested queue", 0.0f, {}, 86400, 86400, 0, 0, true, 250001,
          CreditPricing::uploadLimitedText },
        { "queue at the limit", 0.0f, {}, 86400, 86400, 0, 0, true, 250000, "" },
        { "no sender", 0.0f, {}, 86400, 86400, 0, 0, false, 300000, "" },
        { "low credits before the queue", 0.0f, {}, 86400, 86400, 1.0f, 15.0f, true, 300000,
          "Low credits, device removal: 04:00" },
        { "a unit's warning before low credits", 0.0f, {}, 100, 86400, 1.0f, 15.0f, true, 0,
          "Tape Deck: idle, device removal: 01:40" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (CreditPricing::statusText (inputsFor (c)), c.expected);
    }
}

TEST (StatusLine, OnlyUnitsInTheRackAreExamined)
{
    CreditPricing::StatusInputs inputs;
    inputs.email = me;
    inputs.nowMs = nowMs;
    inputs.equipment = mapOf ({
        makeUnit ({ 1, "Quiet" }, { 5.0f }),
        makeUnit ({ 2, "Booked" }, { 5.0f, 0.0, 0, {}, Status::AVAILABLE, { reservation (60000, 90000, other) } }),
    });
    // Unit 2 sits only in the terminator's place of a rack without one.
    inputs.rack = rackOf ({ { 1, 1 }, { 2, 2 } }, inputs.equipment, false);
    // The booked unit is in the equipment map and 60 s from its booking, so an empty text shows
    // that the rack, not the map, decides what is examined.
    EXPECT_EQ (CreditPricing::statusText (inputs), "");

    inputs.rack = rackOf ({ { 1, 1 }, { 2, 2 } }, inputs.equipment);
    // With the terminator present the same pairs put unit 2 in an ordinary place, and its booking
    // is reported.
    EXPECT_EQ (CreditPricing::statusText (inputs), "Booked: upcoming reservation, device removal: 01:00");

    inputs.rack = juce::ValueTree (RackModel::rackType);
    // A rack tree without children is valid input and gives no warning.
    EXPECT_EQ (CreditPricing::statusText (inputs), "");
}

// --- hourly rates ------------------------------------------------------------------

struct Priced
{
    int id;
    // The tiers rank Zelvane, Quenby, Corbrill from highest to lowest. An allowance covers its own
    // tier and lower ones; an empty or unknown level is never covered.
    juce::String level;
    // Decides which unit gets an allowance first, higher values before lower, whatever the units
    // cost.
    double priority;
    double basePrice;
    double quarterPrice;
    // Seconds. Any positive amount makes the hourly rate zero, but a booking is paid from it only
    // if it is longer than the booking.
    int timeBank = 0;
    bool newUserFree = false;
    std::vector<Reservation> reservations = {};
};

// The product id is 100 + id, which is why the booking tables expect 101 for unit 1.
std::shared_ptr<Equip> priced (const Priced& p)
{
    return makeUnit ({ p.id, "Unit " + juce::String (p.id), "eq", 2, 100 + p.id, p.basePrice, p.quarterPrice,
                       p.newUserFree },
                     { 5.0f, p.priority, p.timeBank, p.level, Status::AVAILABLE, p.reservations });
}

// Keeps the order of the rows, so tests can pick a unit by index and can hand over units that
// aren't sorted by priority.
CreditPricing::Units pricedUnits (const std::vector<Priced>& rows)
{
    CreditPricing::Units units;
    for (const auto& row : rows)
        units.push_back (priced (row));
    return units;
}

// The name is made different from the level, so code that matched tiers by name would fail.
// Repeated levels stay separate entries here; adding them up is left to the code under test.
AccountInfo account (const std::vector<std::pair<juce::String, int>>& subscriptions, bool recentlyRegistered = false)
{
    AccountInfo info;
    info.recentlyRegistered = recentlyRegistered;
    for (const auto& [level, devices] : subscriptions)
    {
        SubscriptionInfo subscription;
        subscription.name = level + " plan";
        subscription.level = level;
        subscription.devices = devices;
        info.subscriptions.push_back (subscription);
    }
    return info;
}

TEST (CreditRate, AllowancesCoverTheHighestPriorityUnits)
{
    struct Case
    {
        const char* name;
        AccountInfo account;
        std::vector<Priced> units;
        float expected;
    };
    // A uncovered unit costs basePrice + 4 * quarterPrice an hour: 0.5 + 4 * 0.3 = 1.7. In the
    // first row the units cost 1, 2 and 3, and two allowances take the units of priority 3 and 2,
    // leaving 1. The rows with both a Zelvane and a Quenby allowance prove the search order: if
    // the lower unit, which goes first, took the Zelvane one, the Zelvane unit would be left to
    // pay 5. Free units must be set aside before allowances are handed out, or those with priority
    // 9 and 8 would use up the only one.
    const Case cases[] = {
        { "two Quenby devices cover the two dearest Corbrill units", account ({ { "Quenby", 2 } }),
          { { 1, "Corbrill", 1, 0.2, 0.2 }, { 2, "Corbrill", 2, 0.4, 0.4 }, { 3, "Corbrill", 3, 0.6, 0.6 } }, 1.0f },
        { "Zelvane allowance goes to the Zelvane unit first", account ({ { "Zelvane", 1 } }),
          { { 1, "Zelvane", 2, 5, 0 }, { 2, "Quenby", 1, 3, 0 } }, 3.0f },
        { "Zelvane allowance goes to the Quenby unit first", account ({ { "Zelvane", 1 } }),
          { { 1, "Zelvane", 1, 5, 0 }, { 2, "Quenby", 2, 3, 0 } }, 5.0f },
        { "a lower tier never covers a higher one", account ({ { "Corbrill", 1 } }), { { 1, "Zelvane", 1, 5, 0 } },
          5.0f },
        { "the top tier covers the lowest", account ({ { "Zelvane", 1 } }), { { 1, "Corbrill", 1, 5, 0 } }, 0.0f },
        { "own tier before higher tiers", account ({ { "Zelvane", 1 }, { "Quenby", 1 } }),
          { { 1, "Quenby", 2, 3, 0 }, { 2, "Zelvane", 1, 5, 0 } }, 0.0f },
        { "a Corbrill unit tries Quenby before Zelvane", account ({ { "Zelvane", 1 }, { "Quenby", 1 } }),
          { { 1, "Corbrill", 2, 3, 0 }, { 2, "Zelvane", 1, 5, 0 } }, 0.0f },
        { "subscriptions of one level add up", account ({ { "Corbrill", 1 }, { "Corbrill", 1 } }),
          { { 1, "Corbrill", 1, 1, 0 }, { 2, "Corbrill", 2, 1, 0 }, { 3, "Corbrill", 3, 1, 0 } }, 1.0f },
        { "unknown level is never covered", account ({ { "Platinum", 5 } }), { { 1, "Platinum", 1, 2, 0 } }, 2.0f },
        { "empty level is never covered", account ({ { "", 5 }, { "Zelvane", 1 } }), { { 1, "", 1, 2, 0 } }, 2.0f },
        { "an hour is four quarters and the base price", account ({}), { { 1, "Quenby", 1, 0.5, 0.3 } }, 1.7f },
        { "time bank makes a unit free", account ({}), { { 1, "Quenby", 1, 2, 1, 1 } }, 0.0f },
        { "free for a new user", account ({}, true), { { 1, "Quenby", 1, 2, 1, 0, true } }, 0.0f },
        { "not free for an established user", account ({}, false), { { 1, "Quenby", 1, 2, 1, 0, true } }, 6.0f },
        { "free units leave the allowance to others", account ({ { "Corbrill", 1 } }, true),
          { { 1, "Corbrill", 9, 2, 0, 0, true }, { 2, "Corbrill", 8, 2, 0, 100 }, { 3, "Corbrill", 1, 2, 0 } }, 0.0f },
        { "no units", account ({ { "Zelvane", 1 } }), {}, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Rates are sums of products such as 4 * 0.3 that binary floating point can't hold
        // exactly, so they are compared within a few units in the last place.
        EXPECT_FLOAT_EQ (CreditPricing::creditRate (pricedUnits (c.units), c.account), c.expected);
    }
}

TEST (CreditRate, TierAllowancesAlwaysHoldTheThreeTiers)
{
    const auto allowances = CreditPricing::tierAllowances (account ({ { "Quenby", 2 }, { "Odd", 1 }, { "", 7 } }));
    // The whole collection is compared: tiers without a subscription must appear with 0, an
    // unknown level keeps its count, and the empty level must be left out.
    const CreditPricing::Allowances expected { { "Zelvane", 0 }, { "Quenby", 2 }, { "Corbrill", 0 }, { "Odd", 1 } };
    EXPECT_EQ (allowances, expected);
}

TEST (CreditRate, RackUnitsAreAddedToTheOffer)
{
    // With no quarter price the hourly rates are simply 1, 2 and 4, so a sum shows which units
    // were counted.
    const auto units = pricedUnits ({ { 1, "Corbrill", 1, 1, 0 }, { 2, "Corbrill", 2, 2, 0 }, { 3, "Corbrill", 3, 4, 0 } });
    const auto equipment = mapOf (units);
    // A stereo unit counts once; unit 1 in offer and rack counts twice.
    const auto rack = rackOf ({ { 1, 1 }, { 2, 3 } }, equipment);
    const CreditPricing::Units offer { units[0] };

    // The offer gives 1, the pair { 1, 1 } adds unit 1 once more, and { 2, 3 } adds 2 and 4: 1 + 1
    // + 2 + 4 = 8. Covering unit 3 then leaves 4.
    EXPECT_FLOAT_EQ (CreditPricing::rackCreditRate (offer, rack, equipment, account ({})), 8.0f);
    // The allowance goes to the dearest unit, which sits in the rack.
    EXPECT_FLOAT_EQ (CreditPricing::rackCreditRate (offer, rack, equipment, account ({ { "Corbrill", 1 } })), 4.0f);
    // An empty rack adds nothing, which leaves the offer's own rate of 1.
    EXPECT_FLOAT_EQ (CreditPricing::rackCreditRate (offer, juce::ValueTree (RackModel::rackType), equipment, account ({})),
                     1.0f);
    // The offer list is the caller's: it stays as it was.
    EXPECT_EQ (offer.size(), 1u);
}

// --- booking prices ----------------------------------------------------------------

struct Expected
{
    int prodId;
    float cost;
    // Seconds taken from the time bank, not its balance: the whole length of the booking when the
    // bank pays, otherwise 0.
    int timeBankSecs;
};

// The units in `requested` and `others` together form the server's equipment. Only requested ones
// can yield items; the others matter through the bookings they carry.
struct BookingCase
{
    const char* name;
    AccountInfo account;
    std::vector<Priced> requested;
    std::vector<Priced> others; // further units of the server, with their bookings
    std::int64_t durationSecs;
    std::vector<Expected> expected;
};

// An hour after nowMs, in seconds, as reservationCosts takes its period; bookings on units are
// held in milliseconds.
constexpr std::int64_t startSec = nowMs / 1000 + 3600;

// Takes absolute seconds, unlike reservation() with its offsets in milliseconds. The fixed id
// means that two bookings in one case share it.
Reservation booking (std::int64_t fromSec, std::int64_t toSec, const juce::String& email)
{
    return { 7, fromSec * 1000, toSec * 1000, email };
}

TEST (ReservationCosts, PricesEachRequestedUnit)
{
    // Starts 600 s into the period and ends after it, so a partial overlap with the 1800 s
    // bookings is enough to use up an allowance.
    const auto overlapping = booking (startSec + 600, startSec + 7200, me);
    // The cost is basePrice plus quarterPrice for each full 900 s: with prices 1 and 2, 1200 s
    // costs 3, 899 s costs 1 and 1800 s costs 5. Allowances go first to the user's own overlapping
    // bookings, then to the requested units by descending priority, which is also the order of the
    // items. An allowance is tried before the time bank, so a covered unit reports 0 bank seconds.
    // A unit free for a new user gives no item and takes no allowance, while a covered one still
    // gives an item with cost 0.
    const BookingCase cases[] = {
        { "20 minutes: one quarter and the base price", account ({}), { { 1, "Quenby", 1, 1, 2 } }, {}, 1200,
          { { 101, 3.0f, 0 } } },
        { "10 minutes: the base price only", account ({}), { { 1, "Quenby", 1, 1, 2 } }, {}, 600, { { 101, 1.0f, 0 } } },
        { "14:59 is no full quarter", account ({}), { { 1, "Quenby", 1, 1, 2 } }, {}, 899, { { 101, 1.0f, 0 } } },
        { "time bank equal to the booking is charged", account ({}), { { 1, "Quenby", 1, 1, 2, 3600 } }, {}, 3600,
          { { 101, 9.0f, 0 } } },
        { "time bank longer than the booking pays it", account ({}), { { 1, "Quenby", 1, 1, 2, 3600 } }, {}, 3599,
          { { 101, 0.0f, 3599 } } },
        { "an allowance covers before the time bank", account ({ { "Quenby", 1 } }),
          { { 1, "Quenby", 1, 1, 2, 9000 } }, {}, 3600, { { 101, 0.0f, 0 } } },
        { "free for a new user: no entry", account ({}, true),
          { { 1, "Quenby", 1, 1, 2, 0, true }, { 2, "Quenby", 0, 1, 0 } }, {}, 900, { { 102, 1.0f, 0 } } },
        { "established user pays a new-user unit", account ({}), { { 1, "Quenby", 1, 1, 2, 0, true } }, {}, 900,
          { { 101, 3.0f, 0 } } },
        { "highest priority first", account ({ { "Corbrill", 1 } }),
          { { 1, "Corbrill", 1, 1, 0 }, { 3, "Corbrill", 3, 1, 0 }, { 2, "Corbrill", 2, 1, 0 } }, {}, 900,
          { { 103, 0.0f, 0 }, { 102, 1.0f, 0 }, { 101, 1.0f, 0 } } },
        { "the user's own booking uses the allowance", account ({ { "Quenby", 1 } }),
          { { 1, "Quenby", 1, 1, 2 } }, { { 9, "Quenby", 1, 0, 0, 0, false, { overlapping } } }, 1800,
          { { 101, 5.0f, 0 } } },
        { "a booking that only touches the period does not", account ({ { "Quenby", 1 } }),
          { { 1, "Quenby", 1, 1, 2 } },
          { { 9, "Quenby", 1, 0, 0, 0, false, { booking (startSec - 3600, startSec, me) } },
            { 8, "Quenby", 1, 0, 0, 0, false, { booking (startSec + 1800, startSec + 3600, me) } } },
          1800, { { 101, 0.0f, 0 } } },
        { "another account's booking does not", account ({ { "Quenby", 1 } }), { { 1, "Quenby", 1, 1, 2 } },
          { { 9, "Quenby", 1, 0, 0, 0, false, { booking (startSec, startSec + 900, other) } } }, 1800,
          { { 101, 0.0f, 0 } } },
        { "an own booking free for a new user does not", account ({ { "Quenby", 1 } }, true),
          { { 1, "Quenby", 1, 1, 2 } }, { { 9, "Quenby", 1, 0, 0, 0, true, { overlapping } } }, 1800,
          { { 101, 0.0f, 0 } } },
        { "each own booking takes an allowance", account ({ { "Quenby", 1 }, { "Zelvane", 1 } }),
          { { 1, "Quenby", 1, 1, 2 } },
          { { 8, "Quenby", 1, 0, 0, 0, false, { overlapping } }, { 9, "Zelvane", 5, 0, 0, 0, false, { overlapping } } },
          1800, { { 101, 5.0f, 0 } } },
        { "a requested unit already booked counts in both steps", account ({ { "Quenby", 1 } }),
          { { 1, "Quenby", 1, 1, 2, 0, false, { overlapping } } }, {}, 1800, { { 101, 5.0f, 0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto requested = pricedUnits (c.requested);
        // The map has to hold the requested units too, since their existing bookings also count
        // against the allowances. The copy shares the unit objects with `requested`.
        auto all = requested;
        for (auto& unit : pricedUnits (c.others))
            all.push_back (unit);
        const auto items = CreditPricing::reservationCosts (requested, startSec, startSec + c.durationSecs,
                                                            mapOf (all), c.account, me);
        // A wrong count ends the whole test here, because the loop below indexes both lists with
        // the same i.
        ASSERT_EQ (items.size(), c.expected.size());
        for (size_t i = 0; i < items.size(); ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_EQ (items[i].prodId, c.expected[i].prodId);
            // Every item carries the full requested period, also when an allowance or the time
            // bank pays for it.
            EXPECT_EQ (items[i].startSec, startSec);
            EXPECT_EQ (items[i].endSec, startSec + c.durationSecs);
            EXPECT_FLOAT_EQ (items[i].cost, c.expected[i].cost);
            EXPECT_EQ (items[i].timeBankSecs, c.expected[i].timeBankSecs);
        }
    }
}

TEST (ReservationCosts, AReversedPeriodBooksNothing)
{
    // The same unit would cost 5 for 1800 s forwards, so the empty result comes from the reversed
    // period and not from the unit being free.
    const auto units = pricedUnits ({ { 1, "Quenby", 1, 1, 2 } });
    // Priced as the text would, 30 minutes backwards cost 1 - 2 * 2 = -3 credits.
    EXPECT_TRUE (CreditPricing::reservationCosts (units, startSec, startSec - 1800, mapOf (units), account ({}), me)
                     .empty());
}
}
}
