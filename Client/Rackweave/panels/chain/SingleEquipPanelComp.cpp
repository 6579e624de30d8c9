/*
 * Fills the slot panel for a position with one unit, looked up by the position's left id; the unit
 * may be null.
 */
#include "SingleEquipPanelComp.h"

#include "RackModel.h"
#include "SingleTitleComp.h"

SingleEquipPanelComp::SingleEquipPanelComp (int slot, rkw::Session& s, const juce::ValueTree& position)
    : EquipPanelComp (slot, s), leftId ((int) position.getProperty (rkw::RackModel::left, rkw::Equip::noEquipment))
{
    unit = session.getEquip (leftId);
    describeUnit (unit, unit != nullptr ? unit->longName : juce::String());
    // Must follow describeUnit, which sets the isChain value passed here.
    titleStrip = std::make_shared<SingleTitleComp> (slotIndex, session, unit, isChain);
}

int SingleEquipPanelComp::getEquipId() const
{
    return unit != nullptr ? unit->equipId : leftId;
}

int SingleEquipPanelComp::getRightEquipId() const
{
    if (unit == nullptr)
        return rkw::Equip::noEquipment;
    // A unit with more than one channel fills both sides, so its own id is returned again.
    return unit->numChannels == 1 ? rkw::Equip::noEquipment : unit->equipId;
}
