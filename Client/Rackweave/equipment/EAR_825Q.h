#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A five-band tube equaliser: the left channel on the upper row, the
// right one below it.
class EAR_825Q : public EquipComp
{
public:
    EAR_825Q (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~EAR_825Q() override;

    void resized() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
