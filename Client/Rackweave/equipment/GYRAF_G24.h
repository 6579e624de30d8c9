#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A two-channel tube compressor: six knob pairs, shared Control,
// Emphasis, Output and Bypass, one needle meter that waits for its first update.
class GYRAF_G24 : public EquipComp
{
public:
    GYRAF_G24 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~GYRAF_G24() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
