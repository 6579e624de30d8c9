#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A two-channel FET compressor/limiter; each left control
// links to its right partner, the Link switch stays alone.
class UA_2_1176 : public EquipComp
{
public:
    UA_2_1176 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~UA_2_1176() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
