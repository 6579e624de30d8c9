#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A FET compressor/limiter: four knobs, four ratio buttons and four
// meter-mode buttons (each set a radio group) and a needle meter.
class UA_1176 : public EquipComp
{
public:
    UA_1176 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~UA_1176() override;

    void resized() override;
    void updateMeters() override;
    std::vector<juce::Slider*> getLinkSliders() override;
    std::vector<juce::Button*> getLinkButtons() override;

    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
