/*
 * Builds one toggle button per listed chain or single unit from the session's data, and answers
 * which units are ticked. The constructor builds the entries before it restores their ticks,
 * because a stored tick is only a position in that list. The destructor stores the ticks while the
 * buttons still exist. Both work on an element inside the session's editor state, so the session
 * must outlive this component.
 */
#include "EquipFilter.h"

#include "Chain.h"
#include "Equip.h"
#include "FilterTicks.h"
#include "Session.h"

EquipFilter::EquipFilter (rkw::Session& s) : session (s)
{
    scheduleElement = session.getEditorState().getChildByName ("schedule");
    rebuild();
    FilterTicks::restore (scheduleElement, storedTicksAttribute, entries);
}

EquipFilter::~EquipFilter()
{
    FilterTicks::store (scheduleElement, storedTicksAttribute, entries);
    entries.clear();
}

void EquipFilter::rebuild()
{
    const auto units = session.getEquipList();
    const auto chains = session.getChainMap();
    entries.clear();

    const auto add = [this] (std::shared_ptr<rkw::Equip> unit, const juce::String& text) {
        EquipEntry entry { std::move (unit), std::make_unique<juce::ToggleButton> (text) };
        addAndMakeVisible (*entry.button);
        entries.push_back (std::move (entry));
    };
    // An entry's position is also its stored index: chains come first in map order, then the
    // single units in list order. Changing this order would move stored ticks to other entries.
    for (const auto& [index, chain] : chains)
    {
        if (chain == nullptr || chain->positions.empty())
            continue;
        const auto it = chain->equipment.find (chain->positions.front().first);
        if (it != chain->equipment.end() && it->second != nullptr)
            add (it->second, chain->name);
    }
    for (const auto& unit : units)
        if (unit != nullptr && unit->category != "chain" && ! unit->longName.startsWith ("TBD"))
            add (unit, unit->longName);
    resized();
}

std::vector<std::shared_ptr<rkw::Equip>> EquipFilter::getSelected() const
{
    std::vector<std::shared_ptr<rkw::Equip>> selected;
    for (const auto& entry : entries)
        if (entry.button->getToggleState())
            selected.push_back (entry.unit);
    return selected;
}

void EquipFilter::addButtonListener (juce::Button::Listener* listener)
{
    for (auto& entry : entries)
        entry.button->addListener (listener);
}

void EquipFilter::removeButtonListener (juce::Button::Listener* listener)
{
    for (auto& entry : entries)
        entry.button->removeListener (listener);
}

void EquipFilter::deselectAll()
{
    // Sends no notification, so ScheduleComp can clear these ticks inside its own click handler
    // without being called again.
    for (auto& entry : entries)
        entry.button->setToggleState (false, juce::dontSendNotification);
}

void EquipFilter::resized()
{
    for (int k = 0; k < (int) entries.size(); ++k)
        entries[(size_t) k].button->setBounds (10, 5 + 30 * k, getWidth(), 30);
}
