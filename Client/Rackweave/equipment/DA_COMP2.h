#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A two-channel compressor: per side compression and output knobs and
// release, attack and ratio buttons, tied by the panel's own link pairs; meter
// select and link in the middle follow nothing.
class DA_COMP2 : public EquipComp
{
public:
    DA_COMP2 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~DA_COMP2() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
