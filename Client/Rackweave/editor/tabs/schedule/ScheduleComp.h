#pragma once

#include "EquipFilter.h"
#include "OneShotTimer.h"
#include "PresetFilter.h"
#include "ScheduleTypes.h"

#include "BookingItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace rkw { class Session; class Equip; }

// The SCHEDULE tab's content: the tick lists of units and presets on the
// left, and on the right a grid of the next eight hours in quarter hours
// with one column per ticked unit, its reservations drawn as blocks. A drag
// over one or two quarters reserves every shown unit that is free, after
// the user confirmed the cost; a click on the cross of an own reservation
// cancels it. The editor copies the account's subscriber flag into
// subscriber every 250 ms. Message thread only.
class ScheduleComp : public juce::Component,
                     public juce::Timer,
                     public juce::ActionListener,
                     public juce::Button::Listener
{
public:
    using Clock = std::function<std::int64_t()>;

    static constexpr int reservingRefreshMs = 2000;

    // clock: ms since 1970, the system's when empty.
    explicit ScheduleComp (rkw::Session& session, Clock clock = {});
    ~ScheduleComp() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void timerCallback() override;
    void actionListenerCallback (const juce::String& message) override;
    void buttonClicked (juce::Button* button) override;

    void setColumns (const std::vector<std::shared_ptr<rkw::Equip>>& units);
    void updateBlocks();
    void buildTimeRows (std::int64_t timeMs);
    bool isBlocked (const EquipColumn& column, std::int64_t startMs, std::int64_t endMs) const;

    bool subscriber = false;

    // Readings for tests and the tour.
    const std::vector<TimeRow>& getRows() const { return rows; }
    const std::vector<EquipColumn>& getColumns() const { return columns; }
    juce::Rectangle<int> getSelection() const { return selection; }
    juce::String getTimeZoneText() const { return timeZoneLabel.getText(); }
    EquipFilter& getEquipFilter() { return equipFilter; }
    PresetFilter& getPresetFilter() { return presetFilter; }
    juce::TabbedComponent& getFilterTabs() { return filterTabs; }
    int getGridX() const { return gridX; }
    int getGridWidth() const { return gridWidth; }
    std::int64_t getUtcOffsetSeconds() const { return utcOffsetSeconds; }
    bool isRefreshPending() const { return reservingRefresh.isPending(); }

    static juce::String stateText (BlockState state);
    static juce::Colour stateColour (BlockState state);

private:
    std::int64_t now() const;
    const TimeRow* firstSelectableRow() const;
    void clearSelection();
    void answer (bool yes, std::int64_t startMs, std::int64_t endMs, const std::vector<rkw::BookingItem>& costs, float sum);
    static bool unitInUse (const rkw::Equip& unit);

    rkw::Session& session;
    Clock clock;
    juce::XmlElement* scheduleElement = nullptr;
    int gridX = 0;
    const int gridTop = 60;
    int gridWidth = 0;
    const int gridHeight = 672;
    const int rowHeight = 21;
    std::int64_t utcOffsetSeconds = 0;
    juce::Label timeZoneLabel;
    // The lists before the tabs and the viewport that show them, so that
    // those go first and never hold a list that is gone.
    EquipFilter equipFilter;
    PresetFilter presetFilter;
    juce::Viewport filterViewport;
    juce::TabbedComponent filterTabs { juce::TabbedButtonBar::TabsAtTop };
    std::vector<TimeRow> rows;
    std::vector<EquipColumn> columns;
    juce::Rectangle<int> selection;
    TimeRow startRow, endRow;
    int dragX = 0;
    juce::Image cancelCross;
    // The blocks again a while after a reservation was sent.
    OneShotTimer reservingRefresh { [this] { updateBlocks(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScheduleComp)
};
