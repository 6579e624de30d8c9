/*
 * Turns the two rack elements of the editor state and the stored user presets into toggle buttons,
 * each carrying the units found for its slots. Units are looked up once, in rebuild, so an entry
 * keeps the units it found then until the next rebuild. As with the equipment list, ticks are
 * restored after the entries are built and stored before they are destroyed, by position.
 */
#include "PresetFilter.h"

#include "Equip.h"
#include "FilterTicks.h"
#include "PresetStore.h"
#include "Session.h"

PresetFilter::PresetFilter (rkw::Session& s) : session (s), presetStore (s.getPresetStore())
{
    scheduleElement = session.getEditorState().getChildByName ("schedule");
    rebuild();
    FilterTicks::restore (scheduleElement, storedTicksAttribute, entries);
}

PresetFilter::~PresetFilter()
{
    FilterTicks::store (scheduleElement, storedTicksAttribute, entries);
    entries.clear();
}

void PresetFilter::addEntry (const juce::String& text, std::vector<std::shared_ptr<rkw::Equip>> units)
{
    PresetEntry entry { std::move (units), std::make_unique<juce::ToggleButton> (text) };
    addAndMakeVisible (*entry.button);
    entries.push_back (std::move (entry));
}

void PresetFilter::rebuild()
{
    entries.clear();
    auto& state = session.getEditorState();
    // These two entries are added even when their element is absent, then with no units, so they
    // keep indices 0 and 1 and user presets start at 2. A stored index of 3 therefore means the
    // second preset.
    addEntry ("Chain A", collectUnits (state.getChildByName ("RackA")));
    addEntry ("Chain B", collectUnits (state.getChildByName ("RackB")));
    // The store's elements stay valid only while its lock is held; the units
    // are looked up on a copy, so that the lock is never held around the
    // session's own.
    std::unique_ptr<juce::XmlElement> presets;
    {
        const juce::ScopedLock sl (presetStore.getLock());
        if (presetStore.userRackPresets != nullptr)
            presets = std::make_unique<juce::XmlElement> (*presetStore.userRackPresets);
    }
    addPresetEntries (presets.get());
    resized();
}

std::vector<std::shared_ptr<rkw::Equip>> PresetFilter::collectUnits (const juce::XmlElement* chainElement) const
{
    std::vector<std::shared_ptr<rkw::Equip>> units;
    if (chainElement == nullptr)
        return units;
    // A slot without an id is looked up as -1. Units that are not found are dropped, and of a
    // chain only the first unit is taken, so the result can be shorter than the number of slots.
    const auto take = [&] (const juce::XmlElement& slot) {
        auto unit = session.getEquip (slot.getIntAttribute ("id", -1));
        if (unit != nullptr && (unit->category != "chain" || unit->firstInChain.load()))
            units.push_back (std::move (unit));
    };
    for (auto* child : chainElement->getChildIterator())
    {
        // A "Single" holds the id itself, while a "Dual" holds it in its children, whatever their
        // tags. Other elements are ignored.
        if (child->hasTagName ("Single"))
            take (*child);
        else if (child->hasTagName ("Dual"))
            for (auto* side : child->getChildIterator())
                take (*side);
    }
    return units;
}

void PresetFilter::addPresetEntries (const juce::XmlElement* element)
{
    if (element == nullptr)
        return;
    for (auto* child : element->getChildIterator())
    {
        // Categories add no entry of their own; their presets join the same flat list, so nesting
        // does not disturb the index of an entry.
        if (child->hasTagName ("Preset"))
            addEntry (child->getStringAttribute ("name"), collectUnits (child));
        else if (child->hasTagName ("Category"))
            addPresetEntries (child);
    }
}

std::vector<std::shared_ptr<rkw::Equip>> PresetFilter::getSelected() const
{
    std::vector<std::shared_ptr<rkw::Equip>> selected;
    for (const auto& entry : entries)
        if (entry.button->getToggleState())
            selected = entry.units;
    return selected;
}

void PresetFilter::addButtonListener (juce::Button::Listener* listener)
{
    for (auto& entry : entries)
        entry.button->addListener (listener);
}

void PresetFilter::removeButtonListener (juce::Button::Listener* listener)
{
    for (auto& entry : entries)
        entry.button->removeListener (listener);
}

void PresetFilter::resized()
{
    for (int k = 0; k < (int) entries.size(); ++k)
        entries[(size_t) k].button->setBounds (10, 5 + 30 * k, getWidth(), 30);
}
