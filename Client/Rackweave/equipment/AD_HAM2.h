#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// Two-channel three-band equaliser with high- and low-cut switches.
class AD_HAM2 : public EquipComp
{
public:
    AD_HAM2 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~AD_HAM2() override;

    void resized() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
