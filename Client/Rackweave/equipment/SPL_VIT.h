#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A stereo mastering processor: shared knobs and switches, a level knob and a
// limit switch per side, two 180-frame meters; no link pairs.
class SPL_VIT : public EquipComp
{
public:
    SPL_VIT (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~SPL_VIT() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
