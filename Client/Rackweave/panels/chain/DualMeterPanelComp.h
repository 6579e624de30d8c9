#pragma once

#include "MeterPanelComp.h"

// The two meters after a dual slot; none after the second or later unit of a
// chain unit, or when the session does not know the left unit.
class DualMeterPanelComp : public MeterPanelComp
{
public:
    DualMeterPanelComp (int position, rkw::Session& session, const juce::ValueTree& rackPosition);

    void resized() override;

private:
    std::shared_ptr<rkw::Equip> leftUnit, rightUnit;
};
