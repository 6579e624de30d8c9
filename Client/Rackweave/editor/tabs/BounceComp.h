#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace rkw { class Session; }

// The BOUNCE tab's content; the editor calls update every 250 ms.
class BounceComp : public juce::Component
{
public:
    explicit BounceComp (rkw::Session& session);

    void update();

private:
    rkw::Session& session;
};
