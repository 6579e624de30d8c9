#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A low/mid/side dynamics processor. Its segment meters light from
// bit masks: the eight-frame ones weigh eight segments, the three-frame ones three.
class ELY_XMAX : public EquipComp
{
public:
    ELY_XMAX (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~ELY_XMAX() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
