#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// An optical levelling amplifier: limit/compress and link switches, gain, peak
// reduction, a meter-select knob and one needle that always shows reading 0.
class UA_LA2A : public EquipComp
{
public:
    UA_LA2A (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~UA_LA2A() override;

    void resized() override;
    void updateMeters() override;
    std::vector<juce::Slider*> getLinkSliders() override;
    std::vector<juce::Button*> getLinkButtons() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
