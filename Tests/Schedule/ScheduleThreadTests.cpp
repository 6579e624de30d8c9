/*
 * Checks that reservation data can be read on the test's thread while the session thread replaces
 * it. The first test holds on to a snapshot across an update; the second paints the tab again and
 * again under a flood of updates and counts both, so that it cannot pass without real overlap of
 * the two.
 */
#include "ScheduleRig.h"

#include "Equip.h"
#include "MessagePump.h"
#include "Session.h"

#include <gtest/gtest.h>

namespace rkw::test
{
namespace
{
// Counts "reservations updated" of one unit.
struct UpdateCounter : juce::ActionListener
{
    explicit UpdateCounter (rkw::Equip& e) : equip (e) { equip.addActionListener (this); }
    // The unit must outlive the counter, which is why the test declares its `unit` first.
    ~UpdateCounter() override { equip.removeActionListener (this); }
    void actionListenerCallback (const juce::String& m) override { count += m == rkw::Equip::reservationsUpdatedMessage ? 1 : 0; }
    rkw::Equip& equip;
    int count = 0;
};
}

// A snapshot handed out stays as it was while the session thread replaces it.
TEST (ScheduleThreads, AUnitsScheduleViewIsReplacedWholeNeverChanged)
{
    ScopedTimeZone zone ("America/New_York");
    const auto base = localMs (2026, 1, 15, 10, 0);
    // The clock stands at 10:07, and the offsets of 3600000 and 5400000 put the reservation at
    // 11:00 to 11:30.
    ScheduleRig rig (base + 7 * 60000, [base] (rkw::sim::Scenario& s) {
        for (auto& u : s.units)
            if (u.equipId == ScheduleRig::freeUnit)
                u.status.reservations.push_back ({ base + 3600000, base + 5400000, ScheduleRig::email, 11 });
    });
    auto unit = rig.session().getEquip (ScheduleRig::freeUnit);
    ASSERT_NE (unit, nullptr);
    ASSERT_TRUE (rig.waitForReservations (ScheduleRig::freeUnit, 1));
    // Held across the update: the old snapshot must keep its one entry while the unit hands out a
    // different object.
    const auto before = unit->getScheduleView();

    rig.simulator().calendar().setReservations (ScheduleRig::freeUnit, {});
    ASSERT_TRUE (rig.waitForReservations (ScheduleRig::freeUnit, 0));
    ASSERT_EQ (before->reservations.size(), 1u);
    EXPECT_EQ (before->reservations[0].reservationId, 11);
    EXPECT_NE (unit->getScheduleView(), before);
}

// The simulator rewrites the reservations of the shown units every few
// milliseconds while the tab rebuilds its blocks and paints; the thread
// sanitizer watches the session thread's writes against the reads here.
TEST (ScheduleThreads, TheTabRepaintsWhileTheSimulatorFloodsReservationUpdates)
{
    ScopedTimeZone zone ("America/New_York");
    const auto base = localMs (2026, 1, 15, 10, 0);
    ScheduleRig rig (base + 7 * 60000, [] (rkw::sim::Scenario& s) { s.statusIntervalMs = 3.0; });
    rig.tick ({ ScheduleRig::freeUnit, ScheduleRig::secondUnit });
    ASSERT_EQ (rig.tab().getColumns().size(), 2u);

    auto unit = rig.session().getEquip (ScheduleRig::freeUnit);
    UpdateCounter updates (*unit);
    rig.simulator().calendar().setFlood (true, base);

    juce::Image picture (juce::Image::ARGB, rig.tab().getWidth(), rig.tab().getHeight(), true);
    int paints = 0, blocksSeen = 0;
    // The painting is done inside the condition, so it alternates with the messages pumped between
    // polls. Both limits must be met: 100 updates and 50 paints.
    const bool flooded = pumpUntil ([&] {
        juce::Graphics g (picture);
        rig.tab().paintEntireComponent (g, true);
        ++paints;
        // Summed over all paints, because a single paint may fall on a moment without
        // reservations.
        for (auto& column : rig.tab().getColumns())
            blocksSeen += (int) column.blocks.size();
        return updates.count >= 100 && paints >= 50;
    }, failAfterMs * 3);
    // Stopped before the checks, so the counts are read after the flood.
    rig.simulator().calendar().setFlood (false);
    EXPECT_TRUE (flooded) << updates.count << " updates arrived, " << paints << " paints";
    EXPECT_GT (blocksSeen, 0) << "the flood's reservations never reached the grid";
}
}
