#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A one-channel compressor: five knobs, the automatic attack/release switch
// and a level meter that shows nothing until its first update.
class DBX_165A : public EquipComp
{
public:
    DBX_165A (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~DBX_165A() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
