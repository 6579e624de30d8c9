#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A two-channel insert and gain controller: two cut switches and 23-step gains
// per side tied by the panel's own link pairs, three insert switches that
// follow nothing. Parameters 11 and 12 have no control here.
class DUNM_CON : public EquipComp
{
public:
    DUNM_CON (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~DUNM_CON() override;

    void resized() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
