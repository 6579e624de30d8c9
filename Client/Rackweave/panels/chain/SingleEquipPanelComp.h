#pragma once

#include "EquipPanelComp.h"

// The frame of a slot that holds one unit, mono or stereo.
class SingleEquipPanelComp : public EquipPanelComp
{
public:
    SingleEquipPanelComp (int slotIndex, rkw::Session& session, const juce::ValueTree& position);

    int getEquipId() const override;
    // 200 (the empty side) for a one-channel unit, else the unit's own id.
    int getRightEquipId() const override;

    const std::shared_ptr<rkw::Equip>& getUnit() const { return unit; }

private:
    std::shared_ptr<rkw::Equip> unit;
    int leftId;
};
