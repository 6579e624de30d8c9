#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace rkw { class Session; }

// The SOURCE tab's content. The editor drives it: update (1) every 250 ms,
// update (2) every 30 ms, and reads playhead to end the standalone transport.
class SourceComp : public juce::Component
{
public:
    explicit SourceComp (rkw::Session& session);

    void update (int mode);

    // Play position of the loaded file, 0.0 to 1.0.
    float playhead = 0.0f;

private:
    rkw::Session& session;
};
