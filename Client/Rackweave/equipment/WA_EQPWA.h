#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A Pultec-style program equaliser with the EQP-1A's eight controls.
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
