#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A two-channel equaliser whose sides are tied by the panel's own link pairs,
// with a "Buy" button that opens the maker's page for the unit (the setting
// "makerPage_IA_LH95").
class IA_LH95 : public EquipComp
{
public:
    IA_LH95 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~IA_LH95() override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    const PanelSheet* getSheet() const override { return &sheet; }

    juce::TextButton& getBuyButton() { return buyButton; }

private:
    juce::TextButton buyButton;
    PanelSheet sheet;
};
