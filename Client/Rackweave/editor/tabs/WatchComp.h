#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace rkw { class Session; }

// The watch list of favourite units on the EQUIPMENT tab; the editor asks it
// to refresh the units' status every 250 ms.
class WatchComp : public juce::Component
{
public:
    WatchComp() = default;

    void refreshStatus (rkw::Session& session);
};
