/*
 * Reduces a group of units to one status text, colour and enabled state for a menu row. resized()
 * calls updateStatus(), which turns the units, the live rack's ids and the group's rate into plain
 * values, and statusFor() returns the first rule that fits them. statusFor() reads nothing but its
 * arguments, so the rule can be followed without a session.
 */
#include "ChainMenuItem.h"

#include "NumberText.h"
#include "RackModel.h"
#include "Session.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Colour white (0xFFFFFFFF), lightGreen (0xFF90EE90), updateColour (0xFFE56728);

juce::String priceText (float price)
{
    return rkw::NumberText::format (static_cast<double> (price), 2) + " cr/hr";
}
}

ChainMenuItem::Status ChainMenuItem::statusFor (const std::vector<UnitFacts>& units, int includeRack,
                                                const std::vector<int>& rackIds, bool studio, float price,
                                                float credits)
{
    if (units.empty())
        return {};
    bool anyUpdate = false, allOffered = true, allAvailable = true, reserved = true, anyRepair = false,
         takenElsewhere = false, anyUnavailable = false;
    for (const auto& u : units)
    {
        anyUpdate = anyUpdate || u.needsUpdate;
        allOffered = allOffered && u.offered;
        allAvailable = allAvailable && u.rackState == 0;
        if (studio)
        {
            // On a studio server only units marked firstOfChain decide whether the group is
            // reserved; elsewhere a single unit in a state other than 4 is enough to lose it.
            if (u.firstOfChain)
                reserved = u.state == 4;
        }
        else
        {
            reserved = reserved && u.state == 4;
        }
        if (u.rackState == 2)
        {
            // Example: unit 12 has rackState 2 and rackIds contains 12. With includeRack 0 it is
            // not taken, with includeRack 1 it is.
            if (includeRack == 1)
                takenElsewhere = true;
            else if (std::find (rackIds.begin(), rackIds.end(), u.equipId) == rackIds.end())
                takenElsewhere = true;
        }
        anyRepair = anyRepair || u.state == 7;
        anyUnavailable = anyUnavailable || u.rackState == 1;
    }
    // NaN counts as priced, so a rate that is not a number is never shown as "Free".
    const bool priced = std::isnan (price) || price != 0.0f;
    // The order of the tests is the priority: a group that both needs an update and is out for
    // repair says "Update Plugin", and a reserved group returns before its credits are looked at.
    if (anyUpdate)
        return { "Update Plugin", updateColour, true };
    if (! allOffered)
        return { "Unavailable", white, true };
    if (anyRepair)
        return { "Out For Repair", white, true };
    if (allAvailable && reserved)
        return { "Reserved", lightGreen, false };
    if (allAvailable && priced && credits < 0.1f)
        return { "No Credits", white, true };
    if (allAvailable && priced)
        return { priceText (price), white, false };
    if (allAvailable)
        return { "Free", lightGreen, false };
    if (takenElsewhere)
        return { "In Rack", lightGreen, true };
    if (anyUnavailable)
        return { "Unavailable", white, true };
    // Reached, for instance, by a stand-alone group whose units sit in the user's own rack: not
    // all are available, yet none counts as taken.
    return { priceText (price), white, false };
}

ChainMenuItem::ChainMenuItem (const juce::String& name, std::vector<std::shared_ptr<rkw::Equip>> u,
                              rkw::Session* s, int include)
    : MenuItem (name), session (s), includeRack (include), units (std::move (u))
{
    // updateStatus() dereferences each unit without a check, so null entries have to go here.
    units.erase (std::remove (units.begin(), units.end(), nullptr), units.end());
}

void ChainMenuItem::updateStatus()
{
    if (units.empty() || session == nullptr)
    {
        statusLabel.setText ({}, juce::dontSendNotification);
        return;
    }
    std::vector<UnitFacts> facts;
    for (auto& u : units)
        facts.push_back ({ u->equipId, u->needsUpdate, u->online, (int) u->getState(), (int) u->getUsage(),
                           u->firstInChain.load() });
    std::vector<int> rackIds;
    for (auto position : session->getLiveRack())
    {
        rackIds.push_back (position[rkw::RackModel::left]);
        rackIds.push_back (position[rkw::RackModel::right]);
    }
    const float price = includeRack == 1 ? session->getRackCreditRate (units) : session->getCreditRate (units);
    const auto status = statusFor (facts, includeRack, rackIds, session->getUserSettings().isStudioServer(), price,
                                   session->getCredits());
    statusLabel.setText (status.text, juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, status.colour);
    // The row is only switched off here; a status that does not disable leaves the enabled state
    // as it was.
    if (status.disables)
        setEnabled (false);
}

void ChainMenuItem::paint (juce::Graphics& g)
{
    if (isItemHighlighted() && isEnabled())
        g.fillAll (juce::Colour (0xFF000000));
}

void ChainMenuItem::resized()
{
    nameLabel.setBounds (16, 0, 120, 20);
    updateStatus();
    statusLabel.setBounds (220, 0, 80, 20);
    nameLabel.setBounds (10, 0, 200, 20);
}

void ChainMenuItem::getIdealSize (int& width, int& height)
{
    width = 300;
    height = 20;
}
