#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A passive tube program equaliser: low boost and attenuation at one
// stepped frequency, bandwidth, high boost and high attenuation.
class PU_EQP1A : public EquipComp
{
public:
    PU_EQP1A (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~PU_EQP1A() override;

    void resized() override;
    std::vector<juce::Slider*> getLinkSliders() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
