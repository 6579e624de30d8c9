#pragma once

#include "MenuItem.h"

#include <memory>

namespace rkw { class Session; class Equip; }

// The insert menu's row for one unit: its name and, beside it, what the unit
// says of itself (free, reserved, in the rack, its price...). A unit that
// cannot be used now disables the row.
class EquipMenuItem : public MenuItem
{
public:
    EquipMenuItem (const juce::String& name, std::shared_ptr<rkw::Equip> unit, rkw::Session* session);
    static std::unique_ptr<EquipMenuItem> create (const juce::String& name, std::shared_ptr<rkw::Equip> unit,
                                                  rkw::Session* session);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void getIdealSize (int& width, int& height) override;

private:
    rkw::Session* session;
    std::shared_ptr<rkw::Equip> unit;
};
