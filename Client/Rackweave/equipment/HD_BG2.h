#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A one-channel compressor: input and output, impedance, feedback, attack,
// compression and link switches, stepped release, one meter.
class HD_BG2 : public EquipComp
{
public:
    HD_BG2 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~HD_BG2() override;

    void resized() override;
    void updateMeters() override;
    std::vector<juce::Slider*> getLinkSliders() override;
    std::vector<juce::Button*> getLinkButtons() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
