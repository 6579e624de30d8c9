#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// Two-channel four-band stepped equaliser with a mid/side mode.
class MAS_MEA2 : public EquipComp
{
public:
    MAS_MEA2 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~MAS_MEA2() override;

    void resized() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
