#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A tube and tape colour processor: Triode, Pentode and Tape in one row.
class CS_HEDD : public EquipComp
{
public:
    CS_HEDD (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~CS_HEDD() override;

    void resized() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
