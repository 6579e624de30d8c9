#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A drum echo unit: Echo and Rec exclude each other; the meter
// shows a bit mask.
class BIN_603M : public EquipComp
{
public:
    BIN_603M (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~BIN_603M() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
