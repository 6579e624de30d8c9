#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// Four knobs, a stepped knob, a meter and a "Buy" button that opens the
// maker's web site (the address is the setting "makerPage_LG_AR1"). The
// parameter table has no group for this model, so the factory builds it only
// once one exists.
class LG_AR1 : public EquipComp
{
public:
    LG_AR1 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~LG_AR1() override;

    void resized() override;
    void updateMeters() override;
    void buttonClicked (juce::Button* button) override;
    const PanelSheet* getSheet() const override { return &sheet; }

    juce::TextButton& getBuyButton() { return buyButton; }

private:
    PanelSheet sheet;
    juce::TextButton buyButton { "Buy" };
};
