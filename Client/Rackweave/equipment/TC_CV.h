#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A tube distortion unit: two channels of drive, bias and overdrive
// stages, with a needle meter per channel in the middle.
class TC_CV : public EquipComp
{
public:
    TC_CV (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~TC_CV() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
