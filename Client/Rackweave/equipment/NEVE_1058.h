#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A single-channel equaliser module: knobs only, linked knob by knob with
// a second module of the same model in a dual slot.
class NEVE_1058 : public EquipComp
{
public:
    NEVE_1058 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~NEVE_1058() override;

    void resized() override;
    std::vector<juce::Slider*> getLinkSliders() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
