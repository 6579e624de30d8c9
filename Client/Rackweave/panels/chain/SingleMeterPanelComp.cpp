/*
 * Looks up the slot's unit once, at construction, and keeps it so that resized picks the one- or
 * two-meter layout from the same channel count that decided which meters were added.
 */
#include "SingleMeterPanelComp.h"

#include "RackModel.h"

SingleMeterPanelComp::SingleMeterPanelComp (int p, rkw::Session& s, const juce::ValueTree& rackPosition)
    : MeterPanelComp (p, s)
{
    unit = session.getEquip ((int) rackPosition.getProperty (rkw::RackModel::left, rkw::Equip::noEquipment));
    if (unit == nullptr)
        return;
    addAndMakeVisible (leftMeter);
    if (unit->numChannels != 1)
        addAndMakeVisible (rightMeter);
    if (unit->category == "chain" && ! unit->firstInChain.load())
    {
        leftMeter.setVisible (false);
        rightMeter.setVisible (false);
    }
}

void SingleMeterPanelComp::resized()
{
    layOut (unit == nullptr || unit->numChannels != 1);
}
