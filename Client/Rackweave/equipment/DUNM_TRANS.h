#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// One two-position selector per side, tied by the panel's own link pair.
class DUNM_TRANS : public EquipComp
{
public:
    DUNM_TRANS (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~DUNM_TRANS() override;

    void resized() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
