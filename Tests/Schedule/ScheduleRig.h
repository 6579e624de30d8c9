#pragma once

#include "OverlayDialog.h"
#include "ScheduleComp.h"
#include "SimSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace rkw::test
{
// Local time as a zone gives it, for the tests' duration.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone (const char* zone);
    ~ScopedTimeZone();

private:
    juce::String previous;
    bool hadPrevious = false;
};

// Milliseconds since 1970 of a local time of the zone in force.
std::int64_t localMs (int year, int month, int day, int hours, int minutes, int seconds = 0);

// The SCHEDULE tab of a subscriber on a session granted by the rack
// simulator, on a clock the test sets. The units: 31 and 32 free, 33 in use
// by another account, 34 out for repair; their product ids are 8000 + id.
struct ScheduleRig
{
    static constexpr const char* email = "me@example.com";
    static constexpr int freeUnit = 31, secondUnit = 32, busyUnit = 33, repairUnit = 34;
    static constexpr int productOf (int equipId) { return 8000 + equipId; }

    explicit ScheduleRig (std::int64_t clockMs, std::function<void (rkw::sim::Scenario&)> adjust = {});
    ~ScheduleRig();

    rkw::Session& session() { return sim.session(); }
    rkw::sim::RackSimulator& simulator() { return sim.sim(); }
    ScheduleComp& tab() { return *schedule; }

    // Ticks the equipment entries of these units (clicks, as the user does).
    void tick (std::initializer_list<int> equipIds);
    // Press on one row line, drag to another, release: row indices.
    void drag (int fromRow, int toRow);
    void pressAt (int x, int y);
    // The column of a unit (the columns follow the list's order).
    const EquipColumn& column (int equipId);
    // The open question, or null.
    static OverlayDialog* dialog();
    // Waits until the unit shows a status whose reservation list holds n entries.
    bool waitForReservations (int equipId, size_t n);

    std::int64_t now;
    SimSession sim;
    std::unique_ptr<ScheduleComp> schedule;
};

juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<int> position, int clicks = 1,
                               juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
}
