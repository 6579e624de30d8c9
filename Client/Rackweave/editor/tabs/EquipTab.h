#pragma once

#include "WatchComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace rkw { class Session; }

// The EQUIPMENT tab's content: the chain row, the unit panels and the watch
// list. The editor feeds its meters every 30 ms and asks it to store the
// active chain before the SCHEDULE tab opens.
class EquipTab : public juce::Component
{
public:
    explicit EquipTab (rkw::Session& session);

    void updateMeters (int timerId);
    void saveRackState();
    WatchComp& getWatchList() { return watchList; }

    void resized() override;

private:
    rkw::Session& session;
    WatchComp watchList;
};
