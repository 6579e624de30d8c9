#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A tube optical compressor: five knobs, two three-position selectors and
// a meter that always shows reading 0.
class TT_CL1B : public EquipComp
{
public:
    TT_CL1B (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~TT_CL1B() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
