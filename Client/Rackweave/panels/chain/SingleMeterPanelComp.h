#pragma once

#include "MeterPanelComp.h"

// The meters after a single slot: one for a one-channel unit, else two. After
// the second or later unit of a chain unit, and for a unit the session does
// not know, none.
class SingleMeterPanelComp : public MeterPanelComp
{
public:
    SingleMeterPanelComp (int position, rkw::Session& session, const juce::ValueTree& rackPosition);

    void resized() override;

private:
    std::shared_ptr<rkw::Equip> unit;
};
