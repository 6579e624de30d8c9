#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace rkw { class Session; class Equip; }

// The schedule's "Equipment" tick list: the server's chains (one entry for
// each chain's first unit) and its single units. Its ticks outlive the
// editor window in the session's "schedule" element. Message thread only.
class EquipFilter : public juce::Component
{
public:
    struct EquipEntry
    {
        std::shared_ptr<rkw::Equip> unit;
        std::unique_ptr<juce::ToggleButton> button;
    };

    static constexpr const char* storedTicksAttribute = "equip_list_indices";

    explicit EquipFilter (rkw::Session& session);
    ~EquipFilter() override;

    void rebuild();
    std::vector<std::shared_ptr<rkw::Equip>> getSelected() const;
    void addButtonListener (juce::Button::Listener* listener);
    void removeButtonListener (juce::Button::Listener* listener);
    void deselectAll();
    void resized() override;

    const std::vector<EquipEntry>& getEntries() const { return entries; }

private:
    rkw::Session& session;
    std::vector<EquipEntry> entries;
    juce::XmlElement* scheduleElement = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EquipFilter)
};
