#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A two-channel compressor/limiter with noise gate: four knobs per side
// tied by the panel's own link pairs, the unit's own link switch, a meter per side.
class PYE_LIM : public EquipComp
{
public:
    PYE_LIM (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~PYE_LIM() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
