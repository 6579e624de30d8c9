#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A two-channel four-band equaliser, the left channel above
// the right, with a red lamp per channel that shows the red part of a
// reported colour.
class FR_315 : public EquipComp
{
public:
    FR_315 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~FR_315() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
