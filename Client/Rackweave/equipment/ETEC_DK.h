#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A two-channel compressor/limiter: three stepped knobs per side tied by the
// panel's own link pairs, limit and power switches, and a four-segment meter
// per side that the unit reports as segment masks.
class ETEC_DK : public EquipComp
{
public:
    ETEC_DK (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~ETEC_DK() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
