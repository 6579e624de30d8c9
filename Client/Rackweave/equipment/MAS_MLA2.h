#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// Two-channel stepped compressor with a needle meter per channel and a
// shared Link switch.
class MAS_MLA2 : public EquipComp
{
public:
    MAS_MLA2 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~MAS_MLA2() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
