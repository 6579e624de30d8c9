#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A one-channel compressor: volume, a combined attack/release control drawn
// with ten frames, a stepped output and a meter that waits for its first update.
class ALT_RS124 : public EquipComp
{
public:
    ALT_RS124 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~ALT_RS124() override;

    void resized() override;
    void updateMeters() override;
    std::vector<juce::Slider*> getLinkSliders() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
