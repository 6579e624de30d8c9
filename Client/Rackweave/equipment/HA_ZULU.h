#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A two-channel tape-style processor: two channels of stepped knobs whose
// left and right knobs link.
class HA_ZULU : public EquipComp
{
public:
    HA_ZULU (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~HA_ZULU() override;

    void resized() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
