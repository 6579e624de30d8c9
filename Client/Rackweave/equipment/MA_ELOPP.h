#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A two-channel optical compressor/limiter with two needle meters;
// its switch pairs are linked before its knob pairs.
class MA_ELOPP : public EquipComp
{
public:
    MA_ELOPP (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~MA_ELOPP() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
