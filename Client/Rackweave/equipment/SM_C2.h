#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A stereo compressor: the "Crush" switch, one side's controls and two
// needles.
class SM_C2 : public EquipComp
{
public:
    SM_C2 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~SM_C2() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
