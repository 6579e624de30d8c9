#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A four-band stereo equaliser whose switch lamps follow their
// switches' parameters. Hit It (parameter 4) has no control here.
class ELY_XFILT : public EquipComp
{
public:
    ELY_XFILT (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~ELY_XFILT() override;

    void resized() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
