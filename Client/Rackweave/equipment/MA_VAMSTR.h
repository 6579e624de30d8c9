#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A two-channel variable-gain tube compressor/limiter for mastering: bypass and
// limit/compress per side, mid/side switches, dual input, the unit's own link
// switch, a meter per side. The right side's parameters run in another order,
// so its pairs are made by name.
class MA_VAMSTR : public EquipComp
{
public:
    MA_VAMSTR (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~MA_VAMSTR() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
