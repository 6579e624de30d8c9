/*
 * Gives the schedule tests a tab on a simulated session and the means to work it as a user would.
 * The constructor scripts four units, connects, waits for their status and builds the tab on a
 * clock read from `now`. Mouse input goes straight to the tab's handlers, while clicks on entries
 * and status updates arrive as messages, so the helpers that depend on them pump the message loop.
 */
#include "ScheduleRig.h"

#include "MessagePump.h"
#include "OverlayDialog.h"
#include "Session.h"
#include "UserSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace rkw::test
{
ScopedTimeZone::ScopedTimeZone (const char* zone)
{
    if (const char* old = std::getenv ("TZ"))
    {
        // Copied now, because the setenv below may overwrite the text that getenv points to.
        previous = old;
        hadPrevious = true;
    }
    setenv ("TZ", zone, 1);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (hadPrevious)
        setenv ("TZ", previous.toRawUTF8(), 1);
    else
        unsetenv ("TZ");
    // The C library keeps the zone it has read until tzset reads TZ again.
    tzset();
}

std::int64_t localMs (int year, int month, int day, int hours, int minutes, int seconds)
{
    // juce::Time counts months from 0, so January goes in as 0; the final true reads the fields as
    // local time.
    return juce::Time (year, month - 1, day, hours, minutes, seconds, 0, true).toMilliseconds();
}

namespace
{
void addUnits (rkw::sim::Scenario& scenario)
{
    struct Row
    {
        int id;
        const char* instance;
        const char* longName;
        int usage;
        int state;
    };
    const Row rows[] = {
        { ScheduleRig::freeUnit,   "UA_1176_1",   "UA_1176 Limiting Amplifier",     0, 1 },
        { ScheduleRig::secondUnit, "NEVE_1064_2", "NEVE_1064 Preamp and Equalizer", 0, 1 },
        { ScheduleRig::busyUnit,   "SSL_GCOMP_1", "SSL_GCOMP Bus Compressor",       1, 1 },
        { ScheduleRig::repairUnit, "EL_DIST_2",   "EL_DIST (#2)",                   0, 7 },
    };
    for (const auto& r : rows)
    {
        rkw::sim::Scenario::Unit unit;
        unit.equipId = r.id;
        unit.model = juce::String (r.instance).upToLastOccurrenceOf ("_", false, false).toStdString();
        unit.shortName = r.instance;
        unit.longName = r.longName;
        unit.category = "compressor";
        unit.prodId = ScheduleRig::productOf (r.id);
        unit.quarterPrice = 6.25;
        unit.status.usage = r.usage;
        unit.status.state = r.state;
        unit.status.minutesPerCredit = 30.0;
        scenario.units.push_back (unit);
    }
}
}

// `adjust` runs after the units are added, so it can find them by id and change them.
ScheduleRig::ScheduleRig (std::int64_t clockMs, std::function<void (rkw::sim::Scenario&)> adjust)
    : now (clockMs),
      sim (false, [adjust] (rkw::sim::Scenario& s) {
          addUnits (s);
          if (adjust)
              adjust (s);
      })
{
    session().getUserSettings().setValue ("email", email);
    EXPECT_TRUE (sim.connect()) << "the simulator did not grant the session";
    // Looks for the 7 from the unit table, so an `adjust` that changes the repair unit's state
    // makes this wait run out.
    EXPECT_TRUE (pumpUntil ([this] { return session().getEquip (repairUnit) != nullptr
                                         && session().getEquip (repairUnit)->getScheduleView()->state == 7; },
                            failAfterMs));
    schedule = std::make_unique<ScheduleComp> (session(), [this] { return now; });
    schedule->subscriber = true;
    schedule->setSize (1230, 800);
}

ScheduleRig::~ScheduleRig()
{
    // Walks a copy, so a dismissal may take its dialog off the open list.
    for (auto* d : std::vector<OverlayDialog*> (openOverlayDialogs()))
        d->dismiss();
    // The tab goes first, while its session still exists; messages left behind are then handled
    // before `sim` is destroyed.
    schedule.reset();
    pumpPosted (failAfterMs);
}

void ScheduleRig::tick (std::initializer_list<int> equipIds)
{
    for (int id : equipIds)
        for (auto& entry : schedule->getEquipFilter().getEntries())
            if (entry.unit->equipId == id)
                entry.button->triggerClick();
    // triggerClick merely posts the click, so it takes effect while this pumps.
    pumpPosted (failAfterMs);
}

// Each event names its own position as the press point, so its distance from the drag's start
// reads 0 even during a drag.
juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<int> position, int clicks, juce::ModifierKeys mods)
{
    const auto t = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(), mods, 0.0f, 0.0f,
                             0.0f, 0.0f, 0.0f, &component, &component, t, position.toFloat(), t, clicks, false);
}

void ScheduleRig::pressAt (int x, int y)
{
    schedule->mouseDown (mouseEventAt (*schedule, { x, y }));
}

// `toRow` must lie below `fromRow`, or no move is sent between press and release. At 21 pixels a
// row, drag (2, 4) sends 42 moves.
void ScheduleRig::drag (int fromRow, int toRow)
{
    const auto& rows = schedule->getRows();
    const int x = schedule->getGridX() + 5;
    const int from = rows[(size_t) fromRow].y, to = rows[(size_t) toRow].y;
    schedule->mouseDown (mouseEventAt (*schedule, { x, from }));
    // The mouse passes every pixel on its way, as a hand's drag does.
    for (int y = from + 1; y <= to; ++y)
        schedule->mouseDrag (mouseEventAt (*schedule, { x, y }));
    schedule->mouseUp (mouseEventAt (*schedule, { x, to }));
}

// The reference points into the tab's own list. A miss fails the test without ending it and falls
// back on the first column, so the list must not be empty.
const EquipColumn& ScheduleRig::column (int equipId)
{
    for (auto& c : schedule->getColumns())
        if (c.equip->equipId == equipId)
            return c;
    ADD_FAILURE() << "no column of unit " << equipId;
    return schedule->getColumns().front();
}

OverlayDialog* ScheduleRig::dialog()
{
    auto& open = openOverlayDialogs();
    return open.empty() ? nullptr : open.back();
}

// The count must match exactly, so 0 waits for an empty list; false means the time ran out.
bool ScheduleRig::waitForReservations (int equipId, size_t n)
{
    return pumpUntil ([&] {
        auto unit = session().getEquip (equipId);
        return unit != nullptr && unit->getScheduleView()->reservations.size() == n;
    }, failAfterMs);
}
}
