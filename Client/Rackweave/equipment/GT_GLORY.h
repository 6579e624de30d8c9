#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A one-channel compressor with side-chain filters, a release-mode switch,
// the "Glory" control and a meter that always shows reading 0.
class GT_GLORY : public EquipComp
{
public:
    GT_GLORY (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~GT_GLORY() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
