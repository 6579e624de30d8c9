/*
 * Shows the ticked units as columns over a time grid and turns mouse drags into reservation
 * requests. A tick or a resize goes through setColumns, which listens to the shown units and calls
 * updateBlocks; that rebuilds the blocks from each unit's schedule view and the current rows, and
 * paint only draws the result. The mouse methods keep a selection between press and release, then
 * ask the user, and answer sends the request. Blocks added or changed locally are provisional: the
 * next updateBlocks replaces them with what the units report.
 */
#include "ScheduleComp.h"

#include "OverlayDialog.h"
#include "ScheduleTime.h"

#include "Equip.h"
#include "Session.h"
#include "UserSettings.h"

#include <algorithm>

namespace
{
struct StateLook
{
    BlockState state;
    const char* text;
    juce::uint32 fill;
};

// Both lookups below search this table. A state without a row here would be drawn with no text and
// a transparent fill.
const StateLook stateLooks[] = {
    { BlockState::Unavailable,  "Unavailable",    0xff3c3c3c },
    { BlockState::Reserving,    "Reserving...",   0xff808080 },
    { BlockState::Reserved,     "Reserved",       0xff22a5b4 },
    { BlockState::OutForRepair, "Out For Repair", 0xff3c3c3c },
    { BlockState::Cancelling,   "Cancelling...",  0xff808080 },
};

const juce::Colour lightGreen (0xff90ee90);

juce::Image drawCancelCross()
{
    // Cleared to transparent, so the block's colour shows around the cross. Paint scales the 20
    // pixel image down to the 12 pixel icon area.
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.drawLine (4.0f, 4.0f, 16.0f, 16.0f, 2.5f);
    g.drawLine (16.0f, 4.0f, 4.0f, 16.0f, 2.5f);
    return image;
}

// Names a unit in the booking question. Two exact instance names are shown under a chain title,
// all others by their long name.
juce::String reservationLine (const rkw::Equip& unit)
{
    if (unit.instanceName == "DUNM_CON_1")
        return "DUNMARROW CHAIN";
    if (unit.instanceName == "MY_ADDA_1")
        return "QUILLMOOR CHAIN";
    return unit.longName;
}
}

juce::String ScheduleComp::stateText (BlockState state)
{
    for (const auto& look : stateLooks)
        if (look.state == state)
            return look.text;
    return {};
}

juce::Colour ScheduleComp::stateColour (BlockState state)
{
    for (const auto& look : stateLooks)
        if (look.state == state)
            return juce::Colour (look.fill);
    return {};
}

ScheduleComp::ScheduleComp (rkw::Session& s, Clock c)
    : session (s), clock (std::move (c)), equipFilter (s), presetFilter (s)
{
    subscriber = session.getAccountInfo().subscriber;

    // The time is read once, so that the offset, the zone label, the rows and the first timer
    // delay all describe the same instant.
    const auto start = now();
    utcOffsetSeconds = juce::Time (start).getUTCOffsetSeconds();
    timeZoneLabel.setText (ScheduleTime::zoneLabelText (start), juce::dontSendNotification);
    timeZoneLabel.setJustificationType (juce::Justification::centredTop);
    addAndMakeVisible (timeZoneLabel);

    filterTabs.setTabBarDepth (30);
    // The false arguments here and at the viewport leave ownership with this class: the lists and
    // the tabs are members and must not be deleted by the components that show them.
    filterTabs.addTab ("Equipment", juce::Colours::black, &equipFilter, false);
    filterTabs.addTab ("Presets", juce::Colours::black, &presetFilter, false);
    filterTabs.setOutline (0);
    filterTabs.setColour (juce::TabbedComponent::outlineColourId, juce::Colours::transparentBlack);
    filterTabs.setColour (juce::TabbedComponent::backgroundColourId, juce::Colours::transparentBlack);
    for (int i = 0; i < filterTabs.getNumTabs(); ++i)
        if (auto* button = filterTabs.getTabbedButtonBar().getTabButton (i))
            button->setColour (juce::TextButton::buttonColourId, juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
    auto& bar = filterTabs.getTabbedButtonBar();
    bar.setColour (juce::TabbedButtonBar::tabTextColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x99));
    bar.setColour (juce::TabbedButtonBar::frontTextColourId, lightGreen.brighter());
    bar.setColour (juce::TabbedButtonBar::tabOutlineColourId, juce::Colours::transparentBlack);
    bar.setColour (juce::TabbedButtonBar::frontOutlineColourId, juce::Colours::transparentBlack);

    filterViewport.setViewedComponent (&filterTabs, false);
    filterViewport.setScrollBarsShown (true, false, false, false);
    addAndMakeVisible (filterViewport);

    // The lists have already restored their ticks by now, so that restoring does not reach
    // buttonClicked. The restored selection becomes columns at the first resized.
    equipFilter.addButtonListener (this);
    presetFilter.addButtonListener (this);

    buildTimeRows (start);

    scheduleElement = session.getEditorState().getChildByName ("schedule");
    if (scheduleElement != nullptr)
        filterTabs.setCurrentTabIndex (scheduleElement->getIntAttribute ("tab", 0), false);

    session.addActionListener (this);
    cancelCross = drawCancelCross();
    startTimer (ScheduleTime::firstTickDelayMs (start));
}

// Detaches from everything that could still call back before the members go. The units are shared
// and may outlive this component, so each shown one has to forget it. The lists are still alive
// here, and store their ticks later in their own destructors.
ScheduleComp::~ScheduleComp()
{
    stopTimer();
    session.removeActionListener (this);
    if (scheduleElement != nullptr)
        scheduleElement->setAttribute ("tab", filterTabs.getCurrentTabIndex());
    for (auto& column : columns)
        if (column.equip != nullptr)
            column.equip->removeActionListener (this);
    equipFilter.removeButtonListener (this);
    presetFilter.removeButtonListener (this);
}

std::int64_t ScheduleComp::now() const
{
    return clock ? clock() : juce::Time::currentTimeMillis();
}

bool ScheduleComp::unitInUse (const rkw::Equip& unit)
{
    return unit.usage.load() != 0;
}

// Replaces the rows only. Blocks hold pixel positions derived from the rows, so updateBlocks has
// to follow once columns are shown.
void ScheduleComp::buildTimeRows (std::int64_t timeMs)
{
    rows = ScheduleTime::buildRows (timeMs);
}

void ScheduleComp::resized()
{
    const int units = (int) session.getEquipList().size();
    const int presets = (int) presetFilter.getEntries().size();
    // The lists share one height, that of the longer one at 30 pixels an entry plus some spare
    // rows. With 20 units and 10 presets this is max (24, 12) = 24 rows, or 720 pixels; short
    // lists still get 600.
    const int contentRows = std::max (units + 4, presets + 2);
    const int contentHeight = std::max (600, 30 * contentRows);

    timeZoneLabel.setBounds (15, 15, 250, 22);
    filterViewport.setBounds (40, 55, 250, getHeight() - 125);
    filterTabs.setBounds (0, 2, filterViewport.getWidth(), contentHeight);
    const int depth = filterTabs.getTabBarDepth();
    // The lists are placed after the tabs, because the tabbed component lays out its contents
    // itself when its size changes.
    equipFilter.setBounds (3, depth + 2, filterViewport.getWidth() - 1, contentHeight);
    presetFilter.setBounds (3, depth + 2, filterViewport.getWidth() - 1, contentHeight);

    // The viewport ends at 40 + 250 = 290, so the grid starts at 380, which leaves room for the
    // time labels. A component 1000 pixels wide gets a grid of 1000 - 380 - 40 = 580.
    gridX = filterViewport.getX() + filterViewport.getWidth() + 90;
    gridWidth = getWidth() - gridX - 40;

    // The columns are derived again from the ticks, since their x and width depend on the new
    // grid. A preset that has units wins over single ticks, which are then cleared.
    auto selected = presetFilter.getSelected();
    if (selected.empty())
        selected = equipFilter.getSelected();
    else
        equipFilter.deselectAll();
    setColumns (selected);
}

void ScheduleComp::setColumns (const std::vector<std::shared_ptr<rkw::Equip>>& units)
{
    // Leaves the old units before the list is replaced, so that units no longer shown stop sending
    // updates here.
    for (auto& column : columns)
        if (column.equip != nullptr)
            column.equip->removeActionListener (this);
    columns.clear();

    const int n = (int) units.size();
    // Integer division can leave a few pixels free at the right: 580 pixels for 3 units give 193
    // each, at x = 380, 573 and 766. No units give width 0 instead of a division by zero. A null
    // unit still uses up its k, so its place stays empty.
    const int width = n > 0 ? gridWidth / n : 0;
    for (int k = 0; k < n; ++k)
    {
        if (units[(size_t) k] == nullptr)
            continue;
        EquipColumn column;
        column.width = width;
        column.x = gridX + k * width;
        std::tie (column.title, column.subtitle) = ScheduleTime::columnHeader (units[(size_t) k]->getInstanceName());
        column.equip = units[(size_t) k];
        column.equip->addActionListener (this);
        columns.push_back (std::move (column));
    }
    updateBlocks();
}

void ScheduleComp::updateBlocks()
{
    const auto email = session.getUserSettings().getValue ("email");
    for (auto& column : columns)
    {
        // Drops the provisional Reserving and Cancelling blocks too, so a request that did not
        // take effect disappears from the grid here.
        column.blocks.clear();
        if (rows.empty() || column.equip == nullptr)
            continue;
        // One snapshot: the state and the reservations of the same status.
        const auto view = column.equip->getScheduleView();
        const auto& first = rows.front();
        const auto& last = rows.back();
        if (view->state == ClientAudio::equip_status::OUT_FOR_REPAIR)
        {
            // One block over the whole grid replaces the reservations. As it spans all shown
            // times, isBlocked also keeps the unit out of any booking made in the grid.
            ReservationBlock block;
            block.unitId = column.equip->prodId;
            block.start = first.time;
            block.end = last.time;
            block.x = column.x;
            block.width = column.width;
            block.y = first.y;
            block.height = last.y - first.y;
            block.state = BlockState::OutForRepair;
            column.blocks.push_back (block);
            continue;
        }
        for (const auto& reservation : view->reservations)
        {
            if (reservation.endMs < first.time || reservation.startMs > last.time)
                continue;
            // The span is in pixels of the current rows. A reservation that only touches the edge
            // of the grid passes the test above, and is dropped here if it has no height left.
            const auto [top, bottom] = ScheduleTime::blockSpan (rows, reservation.startMs, reservation.endMs);
            if (bottom - top <= 0)
                continue;
            ReservationBlock block;
            block.unitId = column.equip->prodId;
            block.start = reservation.startMs;
            block.end = reservation.endMs;
            block.x = column.x;
            block.width = column.width;
            block.y = top;
            block.height = bottom - top;
            // The icon area lies in the block's top right corner, 12 pixels wide with 2 to spare.
            // Every reservation gets one, but only Reserved blocks draw it and react to a click on
            // it.
            block.iconX = column.x + column.width - 14;
            block.iconY = top + 1;
            block.iconWidth = 12;
            block.iconHeight = 12;
            // Ownership is decided by comparing the e-mail address of the reservation with the one
            // in the user settings.
            block.state = reservation.email == email ? BlockState::Reserved : BlockState::Unavailable;
            block.reservationId = reservation.reservationId;
            column.blocks.push_back (block);
        }
    }
    repaint();
}

void ScheduleComp::paint (juce::Graphics& g)
{
    if (! subscriber)
    {
        g.setFont (18.0f);
        g.setColour (juce::Colours::white);
        g.drawFittedText ("<Subscription Only>", getLocalBounds(), juce::Justification::centred, 1);
        return;
    }
    if (columns.empty())
        return;

    // Painted from back to front: closed quarters and row lines, then headers and blocks, then the
    // grid's outer lines and the selection. Blocks would be hidden by the black fill if they came
    // first.
    for (const auto& row : rows)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xe6));
        g.drawText (row.label, gridX - 70, row.y - 11, 60, 21, juce::Justification::centredRight);
        for (const auto& column : columns)
        {
            // A unit in use has its own, separate flag for each row, so one row can be open in one
            // column and black in the next.
            const bool open = unitInUse (*column.equip) ? row.bookableForUnitInUse : row.bookable;
            if (! open)
            {
                g.setColour (juce::Colours::black);
                g.fillRect (column.x, row.y, column.width, rowHeight);
            }
        }
        g.setColour (row.colour);
        g.drawLine ((float) gridX, (float) row.y, (float) (gridX + gridWidth), (float) row.y);
    }

    g.setFont (12.0f);
    for (size_t k = 0; k < columns.size(); ++k)
    {
        const auto& column = columns[k];
        g.setColour (juce::Colours::white);
        g.drawText (column.title, column.x, gridTop - 35, column.width, 20, juce::Justification::centredTop);
        g.drawText (column.subtitle, column.x, gridTop - 20, column.width, 20, juce::Justification::centredTop);
        if (k > 0)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
            g.drawVerticalLine (column.x, (float) gridTop, (float) (gridTop + gridHeight));
        }
        for (const auto& block : column.blocks)
        {
            g.setColour (stateColour (block.state));
            g.fillRect (block.x, block.y, block.width, block.height);
            g.setColour (juce::Colours::white);
            g.drawText (stateText (block.state), block.x, block.y + 1, block.width, 20, juce::Justification::centredTop);
            if (block.state == BlockState::Reserved)
                g.drawImage (cancelCross, juce::Rectangle<float> ((float) block.iconX, (float) block.iconY,
                                                                  (float) block.iconWidth, (float) block.iconHeight),
                             juce::RectanglePlacement::stretchToFit);
        }
    }

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
    g.drawVerticalLine (gridX, (float) gridTop, (float) (gridTop + gridHeight));
    g.drawVerticalLine (gridX + gridWidth, (float) gridTop, (float) (gridTop + gridHeight));

    // A positive dragX marks a selection in progress. It stays set while the booking question is
    // open, so the chosen time remains visible until answer clears it.
    if (dragX > 0)
    {
        g.setColour (lightGreen);
        g.fillRect (selection);
    }
}

const TimeRow* ScheduleComp::firstSelectableRow() const
{
    // One free unit is enough to use the wider rule, because isBlocked later sorts out the units
    // for which the chosen start is too early. The returned pointer refers into rows and is valid
    // only until they are rebuilt.
    const bool anyFree = std::any_of (columns.begin(), columns.end(),
                                      [] (const EquipColumn& c) { return ! unitInUse (*c.equip); });
    for (const auto& row : rows)
        if (anyFree ? row.bookable : row.bookableForUnitInUse)
            return &row;
    return nullptr;
}

void ScheduleComp::mouseDown (const juce::MouseEvent& e)
{
    // Crosses are tested before the grid, so that a click on one cancels and never starts a
    // selection.
    for (auto& column : columns)
    {
        for (auto& block : column.blocks)
        {
            if (block.state != BlockState::Reserved
                || ! juce::Rectangle<int> (block.iconX, block.iconY, block.iconWidth, block.iconHeight).contains (e.x, e.y))
                continue;
            // Marked at once, which also stops a second click from sending the cancellation again
            // while this block is shown.
            block.state = BlockState::Cancelling;
            repaint();
            // The server takes a cancellation's times in the local clock of
            // when this tab was opened.
            session.sendReservationCancel (block.reservationId, block.unitId, block.start / 1000 + utcOffsetSeconds,
                                           block.end / 1000 + utcOffsetSeconds,
                                           session.getUserSettings().getValue ("email"));
            return;
        }
    }

    const auto* first = firstSelectableRow();
    if (first == nullptr)
        return;
    dragX = 0;
    if (e.x < gridX || e.x >= gridX + gridWidth || e.y < first->y - rowHeight / 2 || columns.empty())
        return;
    // Starts at the first selectable row and leaves out the last one, since a reservation needs a
    // later row to end at.
    for (auto row = rows.begin() + (first - rows.data()); row + 1 < rows.end(); ++row)
    {
        // Half of 21 is 10 in integers, so a row takes the 21 pixels from y - 10 to y + 10. With
        // rows 21 pixels apart, each position belongs to exactly one row.
        if (std::abs (row->y - e.y) <= rowHeight / 2)
        {
            dragX = e.x;
            selection = { gridX, row->y, gridWidth, 2 };
            startRow = *row;
            endRow = *row;
            repaint();
            return;
        }
    }
}

void ScheduleComp::mouseDrag (const juce::MouseEvent& e)
{
    if (dragX <= 0 || rows.empty())
        return;
    for (const auto& row : rows)
    {
        // The second test limits the length to two quarters. From a start at y = 60 the row at 102
        // is reached for mouse positions 92 to 101; from 102 on, the last accepted end stays.
        if (std::abs (row.y - e.y) <= rowHeight / 2 && e.y - startRow.y < 2 * rowHeight)
        {
            // The height never falls below the 2 pixels of a fresh selection. Dragging above the
            // start row gives just those 2, which mouseUp treats as no selection.
            selection.setHeight (std::max (2, std::max (startRow.y, row.y) - startRow.y));
            endRow = row;
            repaint();
            return;
        }
    }
}

void ScheduleComp::clearSelection()
{
    dragX = 0;
    selection = {};
    repaint();
}

void ScheduleComp::mouseUp (const juce::MouseEvent&)
{
    // A plain click leaves a height of 2 or 0 and ends here. Past this test the end row lies below
    // the start row.
    if (selection.getHeight() < 3)
    {
        clearSelection();
        return;
    }
    const auto startMs = startRow.time;
    const auto endMs = endRow.time;
    auto message = "Time:  " + ScheduleTime::clockText (startMs) + " - " + ScheduleTime::clockText (endMs) + "\n\n";

    std::vector<std::shared_ptr<rkw::Equip>> units;
    for (const auto& column : columns)
    {
        // Units that are taken or too late to book are left out silently, so the question lists
        // exactly the units being priced.
        if (isBlocked (column, startMs, endMs))
            continue;
        units.push_back (column.equip);
        message += reservationLine (*column.equip) + "\n";
    }
    if (units.empty())
    {
        clearSelection();
        return;
    }

    // The session is asked in seconds, while rows and blocks hold milliseconds.
    const auto costs = session.getReservationCosts (units, startMs / 1000, endMs / 1000);
    float sum = 0.0f;
    for (const auto& cost : costs)
        sum += cost.cost;
    if (sum > 0.0f)
        message += "\nCost: " + juce::String (sum, 2) + " credits";
    else
        message += "\nNote:  Use it or lose it.\nThis will be cancelled if it is not used.";
    message += sum <= session.getCredits() ? "\n\nBook this reservation?" : "\n\nNot enough credits.";

    // The question is answered later, when the tab may already be gone. The safe pointer then
    // reads as null and the answer is dropped; times and costs are captured by value for the same
    // reason.
    juce::Component::SafePointer<ScheduleComp> safe (this);
    showChoice (this, "Reserve Devices", message, "Yes", "Cancel",
                [safe, startMs, endMs, costs, sum] (bool yes) {
                    if (safe != nullptr)
                        safe->answer (yes, startMs, endMs, costs, sum);
                },
                420, 460);
    repaint();
}

void ScheduleComp::answer (bool yes, std::int64_t startMs, std::int64_t endMs, const std::vector<rkw::BookingItem>& costs,
                           float sum)
{
    // The balance may have fallen while the question was open.
    if (yes && sum <= session.getCredits())
    {
        // Blocks may have arrived and time has passed since the question was put, so each column
        // is tested again before it gets a provisional block. That block counts in isBlocked,
        // which keeps the same time from being selected twice.
        for (auto& column : columns)
        {
            if (isBlocked (column, startMs, endMs))
                continue;
            ReservationBlock block;
            block.unitId = column.equip->prodId;
            block.start = startMs;
            block.end = endMs;
            block.x = column.x;
            block.width = column.width;
            block.y = std::min (startRow.y, endRow.y);
            block.height = endRow.y - block.y;
            block.state = BlockState::Reserving;
            column.blocks.push_back (block);
        }
        session.sendCalendarInfo (session.getUserSettings().getValue ("email"), ScheduleTime::zoneAbbreviation (startMs), costs);
        // Fetches the units' reported state after two seconds, even if no update message arrives.
        // A new request before then restarts the delay.
        reservingRefresh.start (reservingRefreshMs);
    }
    // Runs for both answers, so a refusal or too small a balance also removes the selection.
    clearSelection();
}

bool ScheduleComp::isBlocked (const EquipColumn& column, std::int64_t a, std::int64_t b) const
{
    // Touching ranges do not overlap: a block from 10:00 to 10:15 leaves 10:15 to 10:30 free. The
    // block's state does not matter, so pending ones count as well.
    for (const auto& block : column.blocks)
        if (a < block.end && block.start < b)
            return true;
    const auto t = now();
    // At 10:07 a free unit can be booked from 10:15. For a unit in use the start must be at least
    // a quarter hour away, at 10:22 or later, so 10:15 is refused and 10:30 accepted.
    if (unitInUse (*column.equip))
        return a < t + ScheduleTime::quarterMs;
    return a < t;
}

void ScheduleComp::timerCallback()
{
    const auto t = now();
    // A tick off the quarter hour (after a sleep, or a clock that was set)
    // still moves rows that lie in an hour gone by, and the timer is armed
    // again for one second after the next quarter hour, so the grid never stops.
    const bool stale = rows.empty() || rows.front().time != ScheduleTime::localHourStart (t);
    // With rows starting at 10:00, a tick at 11:03 is stale and rebuilds them, while one at 10:07
    // only arms the timer again. Rows come first, since updateBlocks places blocks by them.
    if (ScheduleTime::isQuarterTick (t) || stale)
    {
        buildTimeRows (t);
        updateBlocks();
    }
    startTimer (ScheduleTime::firstTickDelayMs (t));
}

void ScheduleComp::actionListenerCallback (const juce::String& message)
{
    if (message == rkw::Equip::reservationsUpdatedMessage)
    {
        updateBlocks();
    }
    else if (message == rkw::Session::serverConnectedMessage)
    {
        // Rebuilding creates new buttons, so this component is added as their listener only
        // afterwards. The final resized fits the lists to their new length and derives the columns
        // from the new entries.
        equipFilter.rebuild();
        presetFilter.rebuild();
        equipFilter.addButtonListener (this);
        presetFilter.addButtonListener (this);
        resized();
    }
    else if (message == rkw::Session::serverDisconnectedMessage)
    {
        // Taken off the old buttons while they still exist, and not put on the new ones; the
        // connected branch does that.
        equipFilter.removeButtonListener (this);
        presetFilter.removeButtonListener (this);
        equipFilter.rebuild();
        presetFilter.rebuild();
        resized();
    }
    else if (message == rkw::Session::equipListUpdatedMessage)
    {
        equipFilter.rebuild();
        presetFilter.rebuild();
        resized();
    }
}

void ScheduleComp::buttonClicked (juce::Button* button)
{
    std::vector<std::shared_ptr<rkw::Equip>> selected;
    bool presetChosen = false;
    for (const auto& entry : presetFilter.getEntries())
    {
        // The button has already toggled when this runs. A preset just ticked is kept and all
        // others are cleared; if a preset was unticked or a unit was clicked, every preset ends up
        // cleared. The changes send no notification, which would call this method again.
        if (entry.button.get() == button && button->getToggleState())
        {
            selected = entry.units;
            presetChosen = true;
        }
        else
        {
            entry.button->setToggleState (false, juce::dontSendNotification);
        }
    }
    // A ticked preset stands alone; without one the ticked units are shown.
    if (presetChosen)
        equipFilter.deselectAll();
    else
        selected = equipFilter.getSelected();
    setColumns (selected);
}
