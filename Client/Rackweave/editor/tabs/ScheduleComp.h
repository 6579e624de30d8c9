#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace rkw { class Session; }

// The SCHEDULE tab's content. The editor copies the account's subscriber
// flag into subscriber every 250 ms and enables the tab only for subscribers.
class ScheduleComp : public juce::Component
{
public:
    explicit ScheduleComp (rkw::Session& session);

    bool subscriber = false;

private:
    rkw::Session& session;
};
