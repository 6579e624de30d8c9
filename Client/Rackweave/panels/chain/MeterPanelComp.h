#pragma once

#include "MeterComp.h"
#include "Session.h"

// A narrow column of level meters for one rack position in the chain view.
// It draws nothing itself; the equipment tab feeds its meters. Message thread only.
class MeterPanelComp : public juce::Component
{
public:
    MeterPanelComp (int position, rkw::Session& session);

    // Copies the position's levels and lamp flags into both meters (hidden
    // ones too), which repaint what changed.
    void refresh();

    int getPosition() const { return position; }

    MeterComp leftMeter, rightMeter;

protected:
    // Left meter alone centred, or both side by side.
    void layOut (bool both);

    const int position;
    rkw::Session& session;
};
