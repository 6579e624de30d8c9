/*
 * Drives the schedule tab through whole user actions and checks both ends: what the tab shows and
 * what the simulator was sent. A test scripts reservations, prices or credits into a rig, ticks
 * units to get their columns, then presses, drags or moves the clock. Bookings and cancellations
 * travel to the simulator and come back as a new reservation list, so those tests pump messages
 * until the result shows. The remaining tests check the overlap rule, the timer and the painted
 * pixels without such a round trip.
 */
#include "ScheduleRig.h"
#include "ScheduleTime.h"

#include "MessagePump.h"
#include "OverlayDialog.h"
#include "Session.h"

#include <gtest/gtest.h>

namespace rkw::test
{
namespace
{
using msg_base = ClientAudio::msg_base;

// Every test runs at 10:07 on a January day in New York (UTC-5).
struct ScheduleTab : ::testing::Test
{
    // Being a fixture member, the zone is set before a test body builds its rig and restored after
    // that rig is gone. The times from `at` depend on it.
    ScopedTimeZone zone { "America/New_York" };
    // Static, as is `other`, so that scenario lambdas without captures can use them.
    static std::int64_t at (int h, int m) { return localMs (2026, 1, 15, h, m); }
    static constexpr const char* other = "someone@example.com";
};

// Flattens the messages into one list, so a count of 1 means one reservation in total, however the
// messages group them.
std::vector<ClientAudio::msg_reservation_info> calendarItems (SimSession& sim)
{
    std::vector<ClientAudio::msg_reservation_info> items;
    for (auto& e : sim.received (msg_base::CALENDAR_INFO))
        for (auto& r : e->calendar_info().reservations())
            items.push_back (r);
    return items;
}

// Button 0 is yes and button 1 is no. A failed ASSERT leaves this helper but not the test that
// called it.
void answer (bool yes)
{
    auto* d = ScheduleRig::dialog();
    ASSERT_NE (d, nullptr);
    d->buttonClicked (d->getButtons()[yes ? 0 : 1].get());
    // The dialog answers on the next message.
    ASSERT_TRUE (pumpPosted (failAfterMs));
}
}

// Follows one booking from the drag to the reserved block. Two units are ticked, but one is taken
// at the dragged time, so the question, the cost and the message sent must cover the free one
// alone.
TEST_F (ScheduleTab, ADragReservesTheFreeUnitsAndTheSimulatorBooksThem)
{
    ScheduleRig rig (at (10, 7), [] (rkw::sim::Scenario& s) {
        // Takes exactly the half hour that is dragged below, from row 2 to row 4.
        for (auto& u : s.units)
            if (u.equipId == ScheduleRig::secondUnit)
                u.status.reservations.push_back ({ at (10, 30), at (11, 0), other, 701 });
    });
    rig.tick ({ ScheduleRig::freeUnit, ScheduleRig::secondUnit });
    ASSERT_EQ (rig.tab().getColumns().size(), 2u);
    EXPECT_EQ (rig.column (ScheduleRig::secondUnit).blocks.size(), 1u);

    // 10:30 to 11:00: the second unit is taken by another user then.
    rig.drag (2, 4);
    auto* d = ScheduleRig::dialog();
    ASSERT_NE (d, nullptr) << "no question after the drag";
    EXPECT_EQ (d->getTitleLabel().getText(), "Reserve Devices");
    // The second unit is missing from the list, and the cost is that of one unit: two quarters at
    // 6.25 make 12.50.
    EXPECT_EQ (d->getMessageLabel().getText(),
               "Time:  10:30am - 11:00am\n\nUA_1176 Limiting Amplifier\n\nCost: 12.50 credits\n\nBook this reservation?");
    answer (true);
    // Checked before more messages are pumped, since the delayed rebuild clears this state.
    EXPECT_TRUE (rig.tab().isRefreshPending()) << "no rebuild due after the reservation";

    ASSERT_TRUE (pumpUntil ([&] { return ! calendarItems (rig.sim).empty(); }, failAfterMs)) << "no CALENDAR_INFO";
    // The wait above ends at the first booking; the flush comes before the count so that a second
    // one would be counted too.
    ASSERT_TRUE (rig.sim.flush());
    const auto items = calendarItems (rig.sim);
    ASSERT_EQ (items.size(), 1u);
    EXPECT_EQ (items[0].prod_id(), ScheduleRig::productOf (ScheduleRig::freeUnit));
    // Plain UTC seconds with the zone's abbreviation.
    EXPECT_EQ (items[0].start_time(), at (10, 30) / 1000);
    // The message holds seconds where `at` gives milliseconds. 11:00am in New York in January is
    // 16:00 UTC, and that is what is sent, unlike in a cancellation, whose times are shifted.
    EXPECT_EQ (items[0].end_time(), at (11, 0) / 1000);
    EXPECT_EQ (items[0].tz(), "EST");
    EXPECT_EQ (items[0].email(), ScheduleRig::email);
    EXPECT_DOUBLE_EQ (items[0].cost(), 12.5);

    // Reserving until the server's list comes back with the booking.
    ASSERT_TRUE (rig.waitForReservations (ScheduleRig::freeUnit, 1));
    // The session can hold the new list before the tab has rebuilt its blocks, hence a second
    // wait. The column is looked up again in each poll, because a rebuild may replace it.
    ASSERT_TRUE (pumpUntil ([&] {
        const auto& blocks = rig.column (ScheduleRig::freeUnit).blocks;
        return blocks.size() == 1 && blocks[0].state == BlockState::Reserved;
    }, failAfterMs));
    const auto& block = rig.column (ScheduleRig::freeUnit).blocks[0];
    // Row 2 lies at 60 + 2 * 21 = 102, and the half hour covers two rows of 21 pixels.
    EXPECT_EQ (block.y, rig.tab().getRows()[2].y);
    EXPECT_EQ (block.height, 2 * 21);
    EXPECT_FALSE (rig.tab().getSelection().getHeight() > 0);
    // The delayed rebuild shows the same.
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.tab().isRefreshPending(); }, failAfterMs));
    EXPECT_EQ (rig.column (ScheduleRig::freeUnit).blocks.size(), 1u);
}

// Each case gets its own rig, so prices, credits and the bookings counted at the end do not carry
// over from the case before.
TEST_F (ScheduleTab, TheCostQuestionsTexts)
{
    struct Case
    {
        const char* name;
        double quarterPrice;
        float credits;
        // Does no more than choose the drag: 4 stands for a drag from row 1 to row 5, another
        // value for one from row 1 to row 2.
        int toRow;
        const char* message;
    };
    const Case cases[] = {
        { "no cost", 0.0, 100.0f, 3,
          "Time:  10:15am - 10:30am\n\nUA_1176 Limiting Amplifier\n\nNote:  Use it or lose it.\n"
          "This will be cancelled if it is not used.\n\nBook this reservation?" },
        { "one quarter", 6.25, 10.0f, 3,
          "Time:  10:15am - 10:30am\n\nUA_1176 Limiting Amplifier\n\nCost: 6.25 credits\n\nBook this reservation?" },
        { "two quarters, too few credits", 6.25, 10.0f, 4,
          "Time:  10:15am - 10:45am\n\nUA_1176 Limiting Amplifier\n\nCost: 12.50 credits\n\nNot enough credits." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScheduleRig rig (at (10, 7), [&] (rkw::sim::Scenario& s) {
            s.credits = c.credits;
            for (auto& u : s.units)
                u.quarterPrice = c.quarterPrice;
        });
        // The balance reaches the session by message, so the drag must wait for it, or the
        // question could be worded for another balance. Comparing floats exactly works here
        // because 100 and 10 have exact float values.
        ASSERT_TRUE (pumpUntil ([&] { return rig.session().getCredits() == c.credits; }, failAfterMs));
        rig.tick ({ ScheduleRig::freeUnit });
        // Dragging four quarters down still selects two at most.
        rig.drag (1, c.toRow == 4 ? 5 : 2);
        auto* d = ScheduleRig::dialog();
        ASSERT_NE (d, nullptr);
        // In the last case two quarters cost 12.50 against a balance of 10, so the closing line
        // changes from a question to a refusal. At a price of 0 the note takes the place of the
        // cost line.
        EXPECT_EQ (d->getMessageLabel().getText(), c.message);
        answer (true);
        ASSERT_TRUE (rig.sim.flush());
        // "Yes" with too few credits books nothing.
        EXPECT_EQ (calendarItems (rig.sim).size(), juce::String (c.message).contains ("Not enough") ? 0u : 1u);
    }
}

// The question opens while the balance still covers the cost and is answered after it no longer
// does. The answer must therefore look at the balance anew and not rely on the check made at the
// release.
TEST_F (ScheduleTab, CreditsAreCheckedAtReleaseAndAgainAtTheAnswer)
{
    ScheduleRig rig (at (10, 7));
    rig.tick ({ ScheduleRig::freeUnit });
    // One quarter, 10:30 to 10:45, which costs 6.25.
    rig.drag (2, 3);
    auto* d = ScheduleRig::dialog();
    ASSERT_NE (d, nullptr);
    EXPECT_TRUE (d->getMessageLabel().getText().endsWith ("Book this reservation?"));

    // The balance falls below the cost while the question is open.
    rig.simulator().setCredits (1.0f, 0.0f);
    // The lower balance must have reached the session before the answer, or the second check would
    // still see the old one.
    ASSERT_TRUE (pumpUntil ([&] { return rig.session().getCredits() == 1.0f; }, failAfterMs));
    answer (true);
    ASSERT_TRUE (rig.sim.flush());
    EXPECT_TRUE (calendarItems (rig.sim).empty()) << "booked with too few credits at the answer";
    // A refused booking leaves neither a block nor a selection behind.
    EXPECT_TRUE (rig.tab().getColumns()[0].blocks.empty());
    EXPECT_EQ (rig.tab().getSelection().getHeight(), 0);
}

// Presses the icon of an own reservation and follows the cancellation: the block changes state at
// once, the simulator removes the reservation, and the block disappears when the shorter list
// arrives.
TEST_F (ScheduleTab, ACancelClickSendsTheTimesShiftedByTheLocalOffsetAndTheBlockGoes)
{
    ScheduleRig rig (at (10, 7), [] (rkw::sim::Scenario& s) {
        for (auto& u : s.units)
            if (u.equipId == ScheduleRig::freeUnit)
                u.status.reservations.push_back ({ at (11, 0), at (11, 30), ScheduleRig::email, 801 });
    });
    rig.tick ({ ScheduleRig::freeUnit });
    ASSERT_EQ (rig.column (ScheduleRig::freeUnit).blocks.size(), 1u);
    // A copy, because the press below changes the block in the column.
    const auto block = rig.column (ScheduleRig::freeUnit).blocks[0];
    ASSERT_EQ (block.state, BlockState::Reserved);
    // Five hours west of UTC: -5 * 3600 = -18000 seconds.
    EXPECT_EQ (rig.tab().getUtcOffsetSeconds(), -18000);

    rig.pressAt (block.iconX, block.iconY);
    // No messages are pumped in between, so the press itself must set this state.
    EXPECT_EQ (rig.column (ScheduleRig::freeUnit).blocks[0].state, BlockState::Cancelling);
    ASSERT_TRUE (rig.simulator().waitFor ([&] { return ! rig.simulator().calendar().cancellations().empty(); }, failAfterMs));
    const auto cancel = rig.simulator().calendar().cancellations().front();
    EXPECT_EQ (cancel.request.reservation_id(), 801);
    EXPECT_EQ (cancel.request.prod_id(), ScheduleRig::productOf (ScheduleRig::freeUnit));
    // 11:00am local is 16:00 UTC; adding the offset of -18000 seconds gives 11:00, the local clock
    // time written as if it were UTC. The booking message carries the unshifted 16:00 instead.
    EXPECT_EQ (cancel.request.start_time(), at (11, 0) / 1000 - 18000);
    EXPECT_EQ (cancel.request.end_time(), at (11, 30) / 1000 - 18000);
    EXPECT_EQ (cancel.request.email(), ScheduleRig::email);
    // The simulator found the reservation by this request and took it off its list.
    EXPECT_TRUE (cancel.removed);

    ASSERT_TRUE (pumpUntil ([&] { return rig.column (ScheduleRig::freeUnit).blocks.empty(); }, failAfterMs));
}

TEST_F (ScheduleTab, PressesOnTheRowsFollowTheTenPixelRule)
{
    ScheduleRig rig (at (10, 7));
    rig.tick ({ ScheduleRig::freeUnit });
    const auto& rows = rig.tab().getRows();
    const int x = rig.tab().getGridX() + 5;
    struct Case
    {
        const char* name;
        int x, y;
        bool starts;
        int row;
    };
    // The last line closes the grid and has no quarter below it. The right edge is exclusive: x at
    // grid start plus width is already outside.
    const Case cases[] = {
        { "on the 10:15 line", x, rows[1].y, true, 1 },
        { "10 pixels above 10:30", x, rows[2].y - 10, true, 2 },
        { "10 pixels above 10:15", x, rows[1].y - 10, true, 1 },
        { "11 pixels above 10:15", x, rows[1].y - 11, false, 0 },
        { "on the 10:00 line, already begun", x, rows[0].y, false, 0 },
        { "on the last line", x, rows[32].y, false, 0 },
        { "left of the grid", rig.tab().getGridX() - 1, rows[3].y, false, 0 },
        { "right of the grid", rig.tab().getGridX() + rig.tab().getGridWidth(), rows[3].y, false, 0 },
    };
    for (const auto& c : cases)
    {
        rig.pressAt (c.x, c.y);
        // A selection that has just been started is 2 pixels high, which tells a press that took
        // hold from one that was ignored.
        EXPECT_EQ (rig.tab().getSelection().getHeight() == 2, c.starts) << c.name;
        if (c.starts)
        {
            EXPECT_EQ (rig.tab().getSelection().getY(), rows[(size_t) c.row].y) << c.name;
        }
        // Ends the press before the next case; a 2 pixel selection left over would make a press
        // that must not start one look as if it had.
        rig.tab().mouseUp (mouseEventAt (rig.tab(), { c.x, c.y }));
        EXPECT_EQ (ScheduleRig::dialog(), nullptr) << c.name << ": a release without a drag asks nothing";
    }
}

// The standard overlap test: touching intervals are free; any overlap, also
// one that holds a whole reservation inside, is blocked.
TEST_F (ScheduleTab, TheOverlapTestIsTheStandardOne)
{
    ScheduleRig rig (at (10, 7), [] (rkw::sim::Scenario& s) {
        for (auto& u : s.units)
            if (u.equipId == ScheduleRig::freeUnit)
            {
                u.status.reservations.push_back ({ at (12, 0), at (12, 30), other, 901 });
                // Shorter than a quarter, so a quarter can hold it whole with neither of its own
                // ends inside the reservation.
                u.status.reservations.push_back ({ at (14, 20), at (14, 25), other, 902 });
            }
    });
    rig.tick ({ ScheduleRig::freeUnit, ScheduleRig::busyUnit });
    // The cases keep references to these columns, so nothing between here and the loop may rebuild
    // the column list.
    const auto& free = rig.column (ScheduleRig::freeUnit);
    const auto& busy = rig.column (ScheduleRig::busyUnit);
    struct Case
    {
        const char* name;
        const EquipColumn& column;
        std::int64_t a, b;
        bool blocked;
    };
    // Two intervals overlap when each starts before the other ends. For 11:30 to 12:00 against
    // 12:00 to 12:30, 12:00 is not before 12:00, so it is free; for 14:15 to 14:30 against 14:20
    // to 14:25 both hold, so it is blocked. At 10:07 a unit in use also blocks the quarter from
    // 10:15, but not the one from 10:30.
    const Case cases[] = {
        { "ends where one starts", free, at (11, 30), at (12, 0), false },
        { "starts where one ends", free, at (12, 30), at (13, 0), false },
        { "overlaps its start", free, at (11, 45), at (12, 15), true },
        { "overlaps its end", free, at (12, 15), at (12, 45), true },
        { "inside it", free, at (12, 0), at (12, 15), true },
        { "holds a short one inside", free, at (14, 15), at (14, 30), true },
        { "began already", free, at (10, 0), at (10, 15), true },
        { "next quarter, free unit", free, at (10, 15), at (10, 30), false },
        { "next quarter, unit in use", busy, at (10, 15), at (10, 30), true },
        { "the one after, unit in use", busy, at (10, 30), at (10, 45), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (rig.tab().isBlocked (c.column, c.a, c.b), c.blocked) << c.name;
}

TEST_F (ScheduleTab, AUnitOutForRepairFillsItsColumnAndTheTimerMovesTheRows)
{
    ScheduleRig rig (at (10, 7));
    rig.tick ({ ScheduleRig::repairUnit });
    ASSERT_EQ (rig.tab().getColumns().size(), 1u);
    const auto& blocks = rig.tab().getColumns()[0].blocks;
    ASSERT_EQ (blocks.size(), 1u);
    EXPECT_EQ (blocks[0].state, BlockState::OutForRepair);
    EXPECT_EQ (blocks[0].y, 60);
    // 32 rows of 21 pixels, from the first line at 60 to the last at 732.
    EXPECT_EQ (blocks[0].height, 32 * 21);
    EXPECT_EQ (rig.tab().getTimeZoneText(), "Time Zone: EST (UTC-05:00)");

    // From 10:07:00 to one second past the quarter, 10:15:01, is 481 seconds.
    EXPECT_EQ (rig.tab().getTimerInterval(), 481000);
    rig.now = at (10, 15) + 1000;
    // Called directly in place of the timer, so the test spends no real time waiting. From
    // 10:15:01 the next tick is a full 15 minutes away.
    rig.tab().timerCallback();
    EXPECT_EQ (rig.tab().getTimerInterval(), 900000);
    // The rows start at the full hour, so a tick within the hour leaves them where they are.
    EXPECT_EQ (rig.tab().getRows().front().time, at (10, 0));
    rig.now = at (11, 0) + 1000;
    rig.tab().timerCallback();
    EXPECT_EQ (rig.tab().getRows().front().time, at (11, 0));
    // The grid spans eight hours, so a start at 11:00am ends at 7:00pm.
    EXPECT_EQ (rig.tab().getRows().back().label, "7:00pm");
}

// The steps run on one rig in this order, each starting from the rows and timer the step before
// left. Whatever the clock says, a tick must arm the timer for one second past the next quarter
// and start the rows at the current hour.
TEST_F (ScheduleTab, ATickThatMissesTheQuarterHourArmsTheNextOneAndMovesStaleRows)
{
    ScheduleRig rig (at (10, 7));
    struct Step
    {
        const char* name;
        int h, m, s;
        int interval;
        int firstRowHour;
    };
    // At 10:40:00 the next tick is due at 10:45:01, 301 seconds on. A tick that comes early, at
    // 12:59:59, arms a short one of 2 seconds to 13:00:01, and the rows stay at 12 until then.
    const Step steps[] = {
        { "late by a sleep within the hour", 10, 40, 0, 301000, 10 },
        { "the quarter after it", 10, 45, 1, 900000, 10 },
        { "woken hours later", 13, 7, 30, 451000, 13 },
        { "the next quarter", 13, 15, 1, 900000, 13 },
        { "a clock set back", 12, 58, 0, 121000, 12 },
        { "early, a second before the quarter", 12, 59, 59, 2000, 12 },
        { "then on the hour", 13, 0, 1, 900000, 13 },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        rig.now = localMs (2026, 1, 15, step.h, step.m, step.s);
        rig.tab().timerCallback();
        EXPECT_TRUE (rig.tab().isTimerRunning());
        EXPECT_EQ (rig.tab().getTimerInterval(), step.interval);
        EXPECT_EQ (rig.tab().getRows().front().time, at (step.firstRowHour, 0));
        EXPECT_EQ (rig.tab().getRows().size(), 33u);
    }
}

// Paints a scripted calendar into an image, saves it as a picture to look at and checks a few
// pixels. The reservations include one off the quarter lines, one that begins before the grid and
// one that ends after it.
TEST_F (ScheduleTab, TheTabWithAScriptedCalendarLooksRight)
{
    ScheduleRig rig (at (10, 7), [] (rkw::sim::Scenario& s) {
        for (auto& u : s.units)
        {
            if (u.equipId == ScheduleRig::freeUnit)
            {
                u.status.reservations.push_back ({ at (11, 0), at (11, 30), ScheduleRig::email, 1001 });
                u.status.reservations.push_back ({ at (13, 20), at (14, 10), other, 1002 });
            }
            if (u.equipId == ScheduleRig::secondUnit)
                u.status.reservations.push_back ({ at (9, 0), at (10, 45), other, 1003 });
            if (u.equipId == ScheduleRig::busyUnit)
                u.status.reservations.push_back ({ at (16, 0), at (19, 0), ScheduleRig::email, 1004 });
        }
    });
    rig.tick ({ ScheduleRig::freeUnit, ScheduleRig::secondUnit, ScheduleRig::busyUnit, ScheduleRig::repairUnit });
    // Selects 12:00 to 12:15 in rows 8 to 9. There is no release, so no question opens and the
    // selection is still there when the tab is painted.
    rig.pressAt (rig.tab().getGridX() + 5, rig.tab().getRows()[8].y);
    rig.tab().mouseDrag (mouseEventAt (rig.tab(), { rig.tab().getGridX() + 5, rig.tab().getRows()[9].y }));

    juce::Image picture (juce::Image::ARGB, rig.tab().getWidth(), rig.tab().getHeight(), true);
    {
        // The inner scope ends the drawing before the image is read.
        juce::Graphics g (picture);
        g.fillAll (juce::Colour (0xff202428));
        rig.tab().paintEntireComponent (g, true);
    }
    const auto folder = juce::File (RKW_TEST_PICTURES);
    folder.createDirectory();
    auto file = folder.getChildFile ("schedule-tab.png");
    // A juce::FileOutputStream appends to an existing file, so the old picture must go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));

    // Own blocks in the reserved colour, the repair column dark grey, the selection green.
    const auto colourAt = [&] (int x, int y) { return picture.getPixelAt (x, y).withAlpha ((juce::uint8) 255); };
    // Row 4 is 11:00, so 15 pixels below it lies inside the own reservation from 11:00 to 11:30.
    EXPECT_EQ (colourAt (rig.column (ScheduleRig::freeUnit).x + 5, rig.tab().getRows()[4].y + 15), juce::Colour (0xff22a5b4));
    EXPECT_EQ (colourAt (rig.column (ScheduleRig::repairUnit).x + 5, rig.tab().getRows()[20].y + 15), juce::Colour (0xff3c3c3c));
    EXPECT_EQ (colourAt (rig.tab().getGridX() + 20, rig.tab().getRows()[8].y + 10), juce::Colour (0xff90ee90));
    // The quarter that has begun is black in every column; the next one only for the unit in use.
    const auto quarter = [&] (int unit, int row) { return colourAt (rig.column (unit).x + 30, rig.tab().getRows()[(size_t) row].y + 10); };
    // Row 0 is the quarter from 10:00, begun at 10:07; row 1 is the one from 10:15.
    EXPECT_EQ (quarter (ScheduleRig::freeUnit, 0), juce::Colours::black);
    EXPECT_EQ (quarter (ScheduleRig::busyUnit, 0), juce::Colours::black);
    EXPECT_EQ (quarter (ScheduleRig::busyUnit, 1), juce::Colours::black);
    EXPECT_NE (quarter (ScheduleRig::freeUnit, 1), juce::Colours::black);
}

TEST_F (ScheduleTab, WithoutASubscriptionOnlyTheNoticeIsDrawn)
{
    ScheduleRig rig (at (10, 7));
    rig.tick ({ ScheduleRig::freeUnit });
    // Switched off after the tick, so the rows and a column exist and the missing grid is due to
    // this flag alone.
    rig.tab().subscriber = false;
    juce::Image picture (juce::Image::ARGB, rig.tab().getWidth(), rig.tab().getHeight(), true);
    {
        // The image starts out transparent, so a pixel with alpha 0 was not drawn on. Calling
        // paint directly leaves the child components out.
        juce::Graphics g (picture);
        rig.tab().paint (g);
    }
    // Nothing of the grid: the row lines' columns stay clear.
    EXPECT_EQ (picture.getPixelAt (rig.tab().getGridX() + 100, rig.tab().getRows()[4].y).getAlpha(), 0);
    // The notice sits in the middle.
    bool inked = false;
    // The tab is 1230 by 800, so this scans x from 555 to 674 at y = 400 and needs one drawn
    // pixel; the exact shape of the letters does not matter.
    for (int x = rig.tab().getWidth() / 2 - 60; x < rig.tab().getWidth() / 2 + 60; ++x)
        inked = inked || picture.getPixelAt (x, rig.tab().getHeight() / 2).getAlpha() > 0;
    EXPECT_TRUE (inked);
}
}
