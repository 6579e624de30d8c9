#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A two-channel saturator with dry/wet mix; its lamps light
// above a reading threshold.
class LOOP_SA : public EquipComp
{
public:
    LOOP_SA (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~LOOP_SA() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
