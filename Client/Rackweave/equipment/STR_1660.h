#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A two-channel compressor: six knobs per side in mirrored columns, one meter
// per side, the sides tied by the panel's own link pairs.
class STR_1660 : public EquipComp
{
public:
    STR_1660 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~STR_1660() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
