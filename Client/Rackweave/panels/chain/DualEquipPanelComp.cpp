/*
 * Builds the frame of a two-unit slot: it reads both IDs from the rack position, asks the session
 * for the units, describes the slot by the left one and gives both to a DualTitleComp.
 */
#include "DualEquipPanelComp.h"

#include "DualTitleComp.h"
#include "RackModel.h"

DualEquipPanelComp::DualEquipPanelComp (int slot, rkw::Session& s, const juce::ValueTree& position)
    : EquipPanelComp (slot, s),
      leftId ((int) position.getProperty (rkw::RackModel::left, rkw::Equip::noEquipment)),
      rightId ((int) position.getProperty (rkw::RackModel::right, rkw::Equip::noEquipment))
{
    leftUnit = session.getEquip (leftId);
    rightUnit = session.getEquip (rightId);
    juce::String name;
    if (leftUnit != nullptr)
    {
        // A unit number appended to the name is not shown.
        name = leftUnit->longName;
        // "Comp (#2)" becomes "Comp"; a name without the mark stays whole.
        const int cut = name.indexOf (" (#");
        if (cut >= 0)
            name = name.substring (0, cut);
    }
    describeUnit (leftUnit, name);
    titleStrip = std::make_shared<DualTitleComp> (slotIndex, session, leftUnit, rightUnit, isChain);
}

int DualEquipPanelComp::getEquipId() const
{
    // When the session does not know the unit, the ID from the rack position is still reported.
    return leftUnit != nullptr ? leftUnit->equipId : leftId;
}

int DualEquipPanelComp::getRightEquipId() const
{
    return rightUnit != nullptr ? rightUnit->equipId : rightId;
}
