#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A tube mixer amplifier: five knobs and nothing else.
class ALT_1567A : public EquipComp
{
public:
    ALT_1567A (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~ALT_1567A() override;

    void resized() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
