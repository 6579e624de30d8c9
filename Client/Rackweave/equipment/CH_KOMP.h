#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// Two mirrored halves with two switches between them and a meter per side. The
// parameter table has no group for this model, so it is built only once one
// exists; its controls are known by index.
class CH_KOMP : public EquipComp
{
public:
    CH_KOMP (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~CH_KOMP() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
