#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A two-channel processor; its light rows show bit masks.
class WA_T805 : public EquipComp
{
public:
    WA_T805 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~WA_T805() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
