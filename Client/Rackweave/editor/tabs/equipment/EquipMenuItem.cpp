/*
 * Asks one unit for its menu status whenever the row is laid out, and shows the answer beside the
 * name. The same answer switches the row on or off, so both follow the rack and the credits as
 * they were at that layout.
 */
#include "EquipMenuItem.h"

#include "Session.h"

EquipMenuItem::EquipMenuItem (const juce::String& name, std::shared_ptr<rkw::Equip> u, rkw::Session* s)
    : MenuItem (name), session (s), unit (std::move (u))
{
}

std::unique_ptr<EquipMenuItem> EquipMenuItem::create (const juce::String& name, std::shared_ptr<rkw::Equip> unit,
                                                      rkw::Session* session)
{
    return std::make_unique<EquipMenuItem> (name, std::move (unit), session);
}

void EquipMenuItem::paint (juce::Graphics& g)
{
    if (isItemHighlighted() && isEnabled())
        g.fillAll (juce::Colour (0xFF000000));
}

void EquipMenuItem::resized()
{
    nameLabel.setBounds (16, 0, 120, 20);
    // The insert menu passes a null unit for a server chain whose first unit is not found; the row
    // then keeps its status text and enabled state.
    if (unit != nullptr && session != nullptr)
    {
        const bool rackEmpty = session->getLiveRack().getNumChildren() == 0;
        const auto status = unit->getMenuStatus (rackEmpty, session->getCredits());
        statusLabel.setText (status.text, juce::dontSendNotification);
        statusLabel.setColour (juce::Label::textColourId, juce::Colour (status.colour));
        setEnabled (status.selectable);
    }
    statusLabel.setBounds (205, 0, 95, 20);
    nameLabel.setBounds (10, 0, 200, 20);
}

void EquipMenuItem::getIdealSize (int& width, int& height)
{
    width = 300;
    height = 20;
}
