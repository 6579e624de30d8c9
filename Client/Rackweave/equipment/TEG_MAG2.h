#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A tube compressor: a ten-segment digital meter read from a
// segment mask and a needle meter.
class TEG_MAG2 : public EquipComp
{
public:
    TEG_MAG2 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~TEG_MAG2() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;

    void showReadings();
};
