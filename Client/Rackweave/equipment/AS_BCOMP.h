#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A one-channel bus compressor with a needle meter. Two instances in one
// dual slot stay independent: it offers no link lists.
class AS_BCOMP : public EquipComp
{
public:
    AS_BCOMP (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~AS_BCOMP() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
