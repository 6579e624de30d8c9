#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A compressor with a passive equaliser and one level meter.
class TEG_CREME : public EquipComp
{
public:
    TEG_CREME (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~TEG_CREME() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
