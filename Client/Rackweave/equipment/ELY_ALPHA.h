#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A two-channel mastering compressor with equaliser, side-chain filter and soft
// clipper: 21 controls per side tied by the panel's own link pairs, three
// shared switches, two segment meters and two lamps. It does not read the
// meters when it is built.
class ELY_ALPHA : public EquipComp
{
public:
    ELY_ALPHA (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~ELY_ALPHA() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
