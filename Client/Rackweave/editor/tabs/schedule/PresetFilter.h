#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace rkw { class Session; class Equip; class PresetStore; }

// The schedule's "Presets" tick list: chains A and B of the equipment tab
// and the user's own chain presets, each with the units of its slots. Its
// ticks outlive the editor window in the session's "schedule" element.
// Message thread only.
class PresetFilter : public juce::Component
{
public:
    struct PresetEntry
    {
        std::vector<std::shared_ptr<rkw::Equip>> units;
        std::unique_ptr<juce::ToggleButton> button;
    };

    static constexpr const char* storedTicksAttribute = "preset_list_indices";

    explicit PresetFilter (rkw::Session& session);
    ~PresetFilter() override;

    void rebuild();
    // The units of the last ticked entry.
    std::vector<std::shared_ptr<rkw::Equip>> getSelected() const;
    void addButtonListener (juce::Button::Listener* listener);
    void removeButtonListener (juce::Button::Listener* listener);
    void resized() override;

    // The units of a chain element's slots, in document order.
    std::vector<std::shared_ptr<rkw::Equip>> collectUnits (const juce::XmlElement* chainElement) const;
    // An entry per "Preset" below element, categories depth first.
    void addPresetEntries (const juce::XmlElement* element);

    const std::vector<PresetEntry>& getEntries() const { return entries; }

private:
    void addEntry (const juce::String& text, std::vector<std::shared_ptr<rkw::Equip>> units);

    rkw::Session& session;
    rkw::PresetStore& presetStore;
    std::vector<PresetEntry> entries;
    juce::XmlElement* scheduleElement = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetFilter)
};
