#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A console bus compressor: threshold, stepped attack, ratio and release,
// make-up gain, the in/out switches and a gain-reduction needle.
class SSL_GCOMP : public EquipComp
{
public:
    SSL_GCOMP (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~SSL_GCOMP() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
