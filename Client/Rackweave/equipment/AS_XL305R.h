#pragma once

#include "EquipComp.h"
#include "FillLEDDesc.h"
#include "FillLEDIndicator.h"
#include "PanelSheet.h"

// A two-channel unit with a red bulb per channel whose glow follows a
// reading, and two segment meters.
class AS_XL305R : public EquipComp
{
public:
    AS_XL305R (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~AS_XL305R() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

    const FillLEDIndicator& getGlow (bool lower) const { return lower ? lowerGlow : upperGlow; }

private:
    // Shared by both glow lamps, so it outlives them.
    FillLEDDesc glowDesc;
    PanelSheet sheet;
    FillLEDIndicator upperGlow;
    FillLEDIndicator lowerGlow;

    void showMeters();
};
