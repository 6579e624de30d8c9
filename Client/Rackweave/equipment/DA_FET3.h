#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A two-channel FET compressor: per side threshold, high-pass, ratio, attack,
// release, gain and meter control, tied by the panel's own link pairs; a link
// knob between the sides that follows nothing.
class DA_FET3 : public EquipComp
{
public:
    DA_FET3 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~DA_FET3() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
