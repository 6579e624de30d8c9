/*
 * Looks up the slot's two units and adds a left and a right meter, whose visibility depends on the
 * left unit alone.
 */
#include "DualMeterPanelComp.h"

#include "RackModel.h"

DualMeterPanelComp::DualMeterPanelComp (int p, rkw::Session& s, const juce::ValueTree& rackPosition)
    : MeterPanelComp (p, s)
{
    leftUnit = session.getEquip ((int) rackPosition.getProperty (rkw::RackModel::left, rkw::Equip::noEquipment));
    rightUnit = session.getEquip ((int) rackPosition.getProperty (rkw::RackModel::right, rkw::Equip::noEquipment));
    if (leftUnit == nullptr)
        return;
    addAndMakeVisible (leftMeter);
    addAndMakeVisible (rightMeter);
    // The chain flag is read once, during construction; this class does not look at it again.
    if (leftUnit->category == "chain" && ! leftUnit->firstInChain.load())
    {
        leftMeter.setVisible (false);
        rightMeter.setVisible (false);
    }
}

void DualMeterPanelComp::resized()
{
    layOut (true);
}
