#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A two-channel mastering equaliser: every left control links to
// its right partner; it shows no meters.
class CHAND_CB : public EquipComp
{
public:
    CHAND_CB (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~CHAND_CB() override;

    void resized() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
