#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A variable-gain tube compressor (second front): two channels with side-chain high-pass,
// shared Dual Input and Link, a meter per channel.
class MA_VAMU_V9 : public EquipComp
{
public:
    MA_VAMU_V9 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~MA_VAMU_V9() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
