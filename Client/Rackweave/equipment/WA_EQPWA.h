#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A passive tube program equaliser with eight controls.
class WA_EQPWA : public EquipComp
{
public:
    WA_EQPWA (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~WA_EQPWA() override;

    void resized() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
