#pragma once

#include "EquipPanelComp.h"

// The frame of a slot whose left and right channels are two different units.
class DualEquipPanelComp : public EquipPanelComp
{
public:
    DualEquipPanelComp (int slotIndex, rkw::Session& session, const juce::ValueTree& position);

    int getEquipId() const override;
    int getRightEquipId() const override;

    const std::shared_ptr<rkw::Equip>& getLeftUnit() const { return leftUnit; }
    const std::shared_ptr<rkw::Equip>& getRightUnit() const { return rightUnit; }

private:
    std::shared_ptr<rkw::Equip> leftUnit, rightUnit;
    int leftId, rightId;
};
