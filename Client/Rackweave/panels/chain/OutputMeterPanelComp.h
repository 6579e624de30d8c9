#pragma once

#include "MeterPanelComp.h"

// The meters at the end of the chain: the left one, and the right one when
// the host gives the plug-in more than one output channel.
class OutputMeterPanelComp : public MeterPanelComp
{
public:
    OutputMeterPanelComp (int position, rkw::Session& session);

    void resized() override;

private:
    const bool stereo;
};
