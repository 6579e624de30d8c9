#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A one-channel compressor/limiter: link and compress switches, stepped gain,
// threshold, attack and release, one meter.
class CHAND_LTD2 : public EquipComp
{
public:
    CHAND_LTD2 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~CHAND_LTD2() override;

    void resized() override;
    void updateMeters() override;
    std::vector<juce::Slider*> getLinkSliders() override;
    std::vector<juce::Button*> getLinkButtons() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
