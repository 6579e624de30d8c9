/*
 * Declares a compressor panel that keeps its widgets in one sheet, overrides layout and metering,
 * and exposes the sheet read-only.
 */
#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A stereo compressor with one needle meter.
class AS_ECOMP : public EquipComp
{
public:
    AS_ECOMP (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~AS_ECOMP() override;

    void resized() override;
    void updateMeters() override;
    const PanelSheet* getSheet() const override { return &sheet; }

private:
    PanelSheet sheet;
};
