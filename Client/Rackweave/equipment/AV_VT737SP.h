#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A tube channel strip: preamp, high-pass, compressor and
// four-band equaliser, one meter that waits for its first update.
class AV_VT737SP : public EquipComp
{
public:
    AV_VT737SP (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~AV_VT737SP() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
