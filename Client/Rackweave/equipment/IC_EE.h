#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// Elliptical filter: an enable switch and a six-position frequency selector.
class IC_EE : public EquipComp
{
public:
    IC_EE (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~IC_EE() override;

    void resized() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
