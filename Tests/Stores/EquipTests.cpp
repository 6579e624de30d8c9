/*
 * Checks how Equip turns server messages into state, texts and a reservation key, and how Chain
 * spreads values over its units. The tests build units with makeInfo, feed them statuses from
 * makeStatus and addReservation, and read the getters back. A Chain works on the same Equip
 * objects as the map it was given, so its effects are read through the map. Broadcasts arrive
 * through the message queue, which has to be pumped before a Counter is read. The last test reads
 * a unit while another thread rewrites it.
 */
#include "Chain.h"
#include "Equip.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using rkw::Chain;
using rkw::Equip;
using Status = ClientAudio::equip_status;

namespace
{
// The ids and names derive from the arguments, so mixed-up fields show: id 17 gives product id
// 1017 and short name UA_1176_1. The long name ends in a non-ASCII letter, which a wrong decoding
// would change.
ClientAudio::equip_info makeInfo (int id, const char* model = "UA_1176", int indicators = 4)
{
    ClientAudio::equip_info info;
    info.set_equip_id (id);
    info.set_prod_id (id + 1000);
    info.set_model (model);
    info.set_short_name (std::string (model) + "_1");
    info.set_long_name (u8"Tallowmere UA_1176 \u00e9");
    info.set_category ("Compressor");
    info.set_num_indicators (indicators);
    info.set_num_channels (2);
    info.set_base_price (1.5);
    info.set_quarter_price (0.25);
    info.set_online (true);
    return info;
}

Status makeStatus (int id, Status::state_e state, Status::usage_e usage)
{
    Status s;
    s.set_equip_id (id);
    s.set_state (state);
    s.set_usage (usage);
    return s;
}

// Fills the new entry in place inside s. Entries are appended, so the order of the calls is the
// order of the list; the key test uses this to build one set of reservations in two orders.
void addReservation (Status& s, int id, std::int64_t start, std::int64_t end, const std::string& email)
{
    auto* r = s.add_reservations();
    r->set_reservation_id (id);
    r->set_start_ms (start);
    r->set_end_ms (end);
    r->set_email (email);
}

// Counts just the reservation message, so another action from the same unit would not disturb the
// totals. The count moves when the queue is pumped, not inside updateStatus.
struct Counter : juce::ActionListener
{
    void actionListenerCallback (const juce::String& m) override { if (m == "reservations updated") ++count; }
    int count = 0;
};
}

TEST (Equip, BuiltFromTheConnectionResponse)
{
    const Equip e (makeInfo (17), false);
    EXPECT_EQ (e.equipId, 17);
    EXPECT_EQ (e.prodId, 1017);
    EXPECT_EQ (e.getModel(), "UA_1176");
    EXPECT_EQ (e.getInstanceName(), "UA_1176_1");
    EXPECT_EQ (e.longName, juce::String::fromUTF8 (u8"Tallowmere UA_1176 \u00e9"));
    EXPECT_EQ (e.getNumIndicators(), 4);
    EXPECT_EQ (e.getDisplayTexts(), std::vector<juce::String> (3, "Default Display Menu    "));
    EXPECT_EQ (e.getState(), Status::NOT_RESERVED);
    EXPECT_EQ (e.getUsage(), Status::NOT_USED);
    EXPECT_EQ (e.reservationKey.load(), 0u);
    EXPECT_FALSE (e.firstInChain.load());

    // Meter and display indices outside the lists change nothing.
    Equip m (makeInfo (1), false);
    // Four meters make 3 the last valid index, while three display lines end at 2. So index 3 is
    // stored for the meter but ignored for the text, and reading meter 4 gives 0.0.
    m.setIndicatorValue (3, 0.5);
    m.setIndicatorValue (4, 9.0);
    m.setIndicatorValue (-1, 9.0);
    m.setDisplayText (3, "x");
    m.setDisplayText (0, "Hall");
    EXPECT_EQ (m.getIndicatorValue (3), 0.5);
    EXPECT_EQ (m.getIndicatorValue (4), 0.0);
    EXPECT_EQ (m.getDisplayTexts()[0], "Hall");
    EXPECT_EQ (m.getDisplayTexts()[2], "Default Display Menu    ");

    // A server's meter count cannot make the client allocate without bound.
    for (int announced : { -5, 2000000000 })
        EXPECT_LE (Equip (makeInfo (2, "X", announced), false).getNumIndicators(), Equip::maxIndicators);
}

TEST (Equip, StatusUpdatesAndTheFrozenUnit)
{
    Equip normal (makeInfo (1), false), frozen (makeInfo (2), true);
    // The status carries id 1 but is also given to unit 2, which takes its preview of 300:
    // updateStatus does not match ids, so the caller has to pick the right unit.
    auto s = makeStatus (1, Status::RESERVED, Status::USED_BY_ME);
    s.set_preview (300);
    s.set_minutes_per_credit (4.0);
    s.set_time_bank (500000);
    s.set_level ("Quenby");
    s.set_included (true);
    normal.updateStatus (s);
    frozen.updateStatus (s);
    EXPECT_EQ (normal.getState(), Status::RESERVED);
    EXPECT_EQ (normal.getUsage(), Status::USED_BY_ME);
    EXPECT_EQ (normal.preview.load(), 300);
    EXPECT_EQ (normal.minutesPerCredit.load(), 4.0f);
    EXPECT_EQ (normal.timeBank.load(), 500000);
    EXPECT_EQ (normal.getLevel(), "Quenby");
    // A frozen unit keeps its initial state and usage whatever the server reports, yet still takes
    // the other values, such as the preview.
    EXPECT_EQ (frozen.getState(), Status::NOT_RESERVED);
    EXPECT_EQ (frozen.getUsage(), Status::NOT_USED);
    EXPECT_EQ (frozen.preview.load(), 300);

    juce::String text;
    juce::Colour colour;
    frozen.getWatchStatus (text, colour, true, 10.0f);
    EXPECT_EQ (text, "Update Plugin");
    EXPECT_EQ (colour.getARGB(), Equip::orange);
    EXPECT_EQ (frozen.getMenuStatus (true, 10.0f).text, "Update Plugin");
    EXPECT_FALSE (frozen.getMenuStatus (true, 10.0f).selectable);
}

TEST (Equip, WatchAndMenuTexts)
{
    // One row is one situation with the watch text and the menu entry expected for it. The two
    // differ on purpose: an offline unit still reads "Available" in the watch text, but its menu
    // entry is "Unavailable" and cannot be selected.
    struct Case
    {
        const char* model;
        bool online;
        // Plain ints, so that a row can hold the usage 7, for which the menu says "Unknown"; they
        // are cast to the enums when the status is built.
        int state, usage;
        bool mayBeFirst;
        float credits;
        bool included;
        // The menu's rate is 60 divided by this: 5 minutes give 12.00 cr/hr and 4 give 15.00. Zero
        // must show 0.00 cr/hr instead of dividing.
        double minutesPerCredit;
        const char* watchText;
        juce::uint32 watchColour;
        const char* menuText;
        bool selectable;
        juce::uint32 menuColour;
    };
    const auto grey = Equip::lightGrey, white = Equip::white, green = Equip::lightGreen, faded = Equip::lightGreenFaded;
    // The rows also fix which condition wins. Out for repair beats being used by me, and being in
    // my rack beats being reserved. Reserved and free units stay selectable with 0 credits,
    // whereas an available one with 0.05 credits is selectable only in the row where it is
    // included.
    const Case cases[] = {
        { "RND_SUM", true, Status::AVAILABLE, Status::NOT_USED, false, 5, false, 5, "First Device Only", white, "First Device Only", false, white },
        { "RND_SUM", true, Status::AVAILABLE, Status::NOT_USED, true, 5, false, 5, "Available", white, "12.00 cr/hr", true, white },
        { "UA_1176", true, Status::AVAILABLE, Status::NOT_USED, false, 5, false, 5, "Available", white, "12.00 cr/hr", true, white },
        { "UA_1176", true, Status::OUT_FOR_REPAIR, Status::USED_BY_ME, true, 5, false, 5, "Out For Repair", grey, "Out For Repair", false, white },
        { "UA_1176", true, Status::RESERVED, Status::USED_BY_ME, true, 5, false, 5, "In Rack", faded, "In Rack", false, faded },
        { "UA_1176", true, Status::AVAILABLE, Status::USED_BY_OTHER, true, 5, false, 5, "Unavailable", grey, "Unavailable", false, white },
        { "UA_1176", true, Status::RESERVED, Status::NOT_USED, true, 0, false, 5, "Reserved", green, "Reserved", true, green },
        { "UA_1176", true, Status::NO_COST, Status::NOT_USED, true, 0, false, 5, "Free", green, "Free", true, green },
        { "UA_1176", true, Status::AVAILABLE, Status::NOT_USED, true, 0.05f, false, 0, "Unavailable", grey, "0.00 cr/hr", false, white },
        { "UA_1176", true, Status::AVAILABLE, Status::NOT_USED, true, 0.05f, true, 4, "Available", white, "15.00 cr/hr", true, white },
        { "UA_1176", false, Status::AVAILABLE, Status::NOT_USED, true, 5, false, 5, "Available", white, "Unavailable", false, white },
        { "UA_1176", true, Status::AVAILABLE, 7, true, 5, false, 5, "caller's", 0, "Unknown", false, white },
    };
    for (const auto& c : cases)
    {
        auto info = makeInfo (1, c.model);
        info.set_online (c.online);
        Equip e (info, false);
        auto s = makeStatus (1, static_cast<Status::state_e> (c.state), static_cast<Status::usage_e> (c.usage));
        s.set_included (c.included);
        s.set_minutes_per_credit (c.minutesPerCredit);
        e.updateStatus (s);

        // These starting values show whether getWatchStatus wrote anything: for usage 7 it must
        // leave both the text and the colour 0 as the caller set them.
        juce::String text = "caller's";
        juce::Colour colour (0u);
        e.getWatchStatus (text, colour, c.mayBeFirst, c.credits);
        EXPECT_EQ (text, c.watchText) << c.watchText << " / " << c.menuText;
        EXPECT_EQ (colour.getARGB(), c.watchColour) << c.watchText;
        const auto menu = e.getMenuStatus (c.mayBeFirst, c.credits);
        EXPECT_EQ (menu.text, c.menuText) << c.watchText;
        EXPECT_EQ (menu.selectable, c.selectable) << c.menuText;
        EXPECT_EQ (menu.colour, c.menuColour) << c.menuText;
    }
}

TEST (Equip, ReservationKeyAndBroadcast)
{
    // Empty input returns the hash's start value, as no byte is mixed in. The fixed results matter
    // because the expected key further down is built with this same function.
    EXPECT_EQ (Equip::fnv1a ("", 0), 0xCBF29CE484222325ull);
    EXPECT_EQ (Equip::fnv1a ("a", 1), 0xAF63DC4C8601EC8Cull);
    EXPECT_EQ (Equip::fnv1a ("foobar", 6), 0x85944171F73967E8ull);

    Equip e (makeInfo (1), false);
    Counter counter;
    e.addActionListener (&counter);

    // A first status without reservations leaves the key at its initial 0, so nothing is
    // announced. The queue is pumped before the check, since a count of 0 would otherwise prove
    // nothing.
    auto empty = makeStatus (1, Status::AVAILABLE, Status::NOT_USED);
    e.updateStatus (empty);
    ASSERT_TRUE (rkw::test::pumpPosted (rkw::test::failAfterMs));
    EXPECT_EQ (counter.count, 0);

    auto ab = empty;
    addReservation (ab, 5, 1000, 2000, "a@x.org");
    addReservation (ab, 6, 3000, 4000, "b@x.org");
    auto ba = empty;
    addReservation (ba, 6, 3000, 4000, "b@x.org");
    addReservation (ba, 5, 1000, 2000, "a@x.org");
    // Index 1 of ba is reservation 5, so only its email differs from before. That alone must
    // change the key and cause a broadcast.
    auto changed = ba;
    changed.mutable_reservations (1)->set_email ("c@x.org");

    // The broadcasts are running totals, and the steps depend on their order. Going from ab to ba
    // and back stays at 1 because the set is the same; changed raises it to 2 once, and emptying
    // the list raises it to 3.
    struct Step { const Status* status; int broadcasts; };
    const Step steps[] = { { &ab, 1 }, { &ba, 1 }, { &ab, 1 }, { &changed, 2 }, { &changed, 2 }, { &empty, 3 } };
    for (const auto& step : steps)
    {
        e.updateStatus (*step.status);
        ASSERT_TRUE (rkw::test::pumpPosted (rkw::test::failAfterMs));
        EXPECT_EQ (counter.count, step.broadcasts);
        EXPECT_EQ (e.reservationKey.load(), Equip::reservationKeyOf (e.getReservations()));
    }
    // Each reservation adds its id, start, end and email hash, here 3005 and 7006 plus the two
    // hashes. A sum does not depend on order, and unsigned overflow simply wraps.
    const std::uint64_t expected = (5 + 1000 + 2000 + Equip::fnv1a ("a@x.org", 7)) + (6 + 3000 + 4000 + Equip::fnv1a ("b@x.org", 7));
    e.updateStatus (ab);
    EXPECT_EQ (e.reservationKey.load(), expected);
    EXPECT_EQ (e.getReservations().size(), 2u);
    EXPECT_EQ (e.getReservations()[1].email, "b@x.org");
    // counter is declared after e and so destroyed first; without this, e would be left with a
    // dangling listener.
    e.removeActionListener (&counter);
}

TEST (Equip, SecondsUntilAnotherAccountsReservation)
{
    Equip e (makeInfo (1), false);
    const std::int64_t now = 1'700'000'000'000;
    auto s = makeStatus (1, Status::AVAILABLE, Status::NOT_USED);
    addReservation (s, 1, now + 7'500, now + 9'000, "me@x.org");
    addReservation (s, 2, now - 5'000, now + 9'000, "other@x.org");
    addReservation (s, 3, now + 3'600'999, now + 4'000'000, "other@x.org");
    e.updateStatus (s);
    struct Case { const char* email; int seconds; };
    for (const auto& c : { Case { "me@x.org", 3600 }, Case { "other@x.org", 7 }, Case { "ME@x.org", 7 } })
        EXPECT_EQ (e.secondsUntilOthersReservation (c.email, now), c.seconds) << c.email;

    Equip own (makeInfo (2), false);
    auto mine = makeStatus (2, Status::AVAILABLE, Status::NOT_USED);
    addReservation (mine, 1, now + 100'000, now + 200'000, "me@x.org");
    own.updateStatus (mine);
    // With no reservation by another account ahead, the answer is a full day in seconds.
    EXPECT_EQ (own.secondsUntilOthersReservation ("me@x.org", now), 86400);
}

TEST (Chain, PositionsMarkingAndSharedStatus)
{
    Chain::EquipMap map;
    for (int id : { 1, 2, 3, 4 })
        map[id] = std::make_shared<Equip> (makeInfo (id), false);

    ClientAudio::chain_info info;
    info.set_chain_id (44907);
    info.set_name ("Quillmoor chain");
    for (int r = 0; r < 12; ++r)
    {
        auto* row = info.add_rows();
        // The pairs repeat four times over the twelve rows, of which nine positions are expected.
        // Ids 200 and 99 are not in the map, so a row may lack its right or its left unit.
        const int pairs[][2] = { { 1, 2 }, { 3, 200 }, { 99, 4 } };
        row->set_left (pairs[r % 3][0]);
        row->set_right (pairs[r % 3][1]);
    }
    Chain chain (info, map);
    EXPECT_EQ (chain.positions.size(), 9u);
    EXPECT_TRUE (map[1]->firstInChain.load());
    EXPECT_FALSE (map[3]->firstInChain.load());

    // The left units offer 10 and 250, and 250 must reach all four units, replacing even the 999
    // of unit 4. The time bank of 60 spreads from unit 3 in the same way.
    map[1]->preview = 10;
    map[3]->preview = 250;
    map[4]->preview = 999;  // a right unit: never the source of the shared value
    map[3]->timeBank = 60;
    chain.updateStatus();
    for (int id : { 1, 2, 3, 4 })
    {
        EXPECT_EQ (map[id]->preview.load(), 250) << id;
        EXPECT_EQ (map[id]->timeBank.load(), 60) << id;
        EXPECT_EQ (map[id]->getUsage(), Status::NOT_USED) << id;
    }

    // Unlike the preview, use by another account counts from a right unit too: once the chain
    // updates, unit 4 makes the whole chain unavailable.
    map[4]->updateStatus (makeStatus (4, Status::AVAILABLE, Status::USED_BY_OTHER));
    chain.updateStatus();
    for (int id : { 1, 2, 3, 4 })
    {
        juce::String text;
        juce::Colour colour;
        map[id]->getWatchStatus (text, colour, true, 10.0f);
        EXPECT_EQ (text, "Unavailable") << id;
    }
}

TEST (Chain, UnknownFirstUnitMarksNothing)
{
    Chain::EquipMap map { { 5, std::make_shared<Equip> (makeInfo (5), false) } };
    ClientAudio::chain_info info;
    auto* row = info.add_rows();
    // The first row's left unit is unknown. Unit 5 on its right must not take over the first mark,
    // and updateStatus must cope with a chain that has no known left unit.
    row->set_left (200);
    row->set_right (5);
    Chain chain (info, map);
    chain.updateStatus();
    EXPECT_FALSE (map[5]->firstInChain.load());
    EXPECT_TRUE (Chain (ClientAudio::chain_info(), map).positions.empty());
}

TEST (Equip, ReadersNeverSeeAHalfReplacedList)
{
    Equip e (makeInfo (1), false);
    auto a = makeStatus (1, Status::AVAILABLE, Status::NOT_USED);
    addReservation (a, 1, 10, 20, "first@x.org");
    a.set_level ("Zelvane");
    auto b = makeStatus (1, Status::RESERVED, Status::NOT_USED);
    for (int i = 0; i < 3; ++i)
        addReservation (b, 2 + i, 30, 40, "second@x.org");
    b.set_level ("Corbrill");

    // Applied before the writer starts, so the reader cannot meet the initial empty list and count
    // it as bad.
    e.updateStatus (a);
    std::atomic<bool> stop { false };
    std::thread writer ([&] {
        for (int i = 0; i < 20000; ++i)
        {
            e.updateStatus (i % 2 == 0 ? a : b);
            e.setIndicatorValue (0, i);
            e.setDisplayText (1, i % 2 == 0 ? "even" : "odd text");
        }
        stop = true;
    });
    int bad = 0;
    while (! stop)
    {
        const auto list = e.getReservations();
        const bool isA = list.size() == 1 && list[0].email == "first@x.org";
        const bool isB = list.size() == 3 && list[2].email == "second@x.org";
        const auto level = e.getLevel();
        const auto shown = e.getDisplayTexts()[1];
        bad += (isA || isB) ? 0 : 1;
        bad += (level == "Zelvane" || level == "Corbrill") ? 0 : 1;
        bad += (shown == "even" || shown == "odd text" || shown == "Default Display Menu    ") ? 0 : 1;
    }
    // The thread uses e, a, b and stop by reference, so it has to end before they go out of scope.
    writer.join();
    EXPECT_EQ (bad, 0);
    // The broadcasts of the writer's changes are queued for the message thread.
    EXPECT_TRUE (rkw::test::pumpPosted (rkw::test::failAfterMs));
}
