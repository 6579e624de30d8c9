/*
 * Builds a panel whose rows run from left to right across the face, not by control number: the
 * first row drives control 2 and the second control 1, so a row's position must not be taken for
 * its control. Controls 0 to 11 each appear once, followed by two indicators for meters 0 and 1.
 * The constructor attaches the widgets and sets both meters, and no link pairs are registered.
 */
#include "CH_KOMP.h"

namespace
{
using R = PanelSheetRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 2, -1, "CH_KOMP/chudy_knob2_90f.png", 90, 50, 58 },
    { R::sliderContinuous, 1, -1, "CH_KOMP/chudy_knob2_90f.png", 90, 127, 58 },
    { R::sliderDiscrete, 5, -1, "CH_KOMP/chudy_knob1_3f.png", 3, 127, 132 },
    { R::switchCustom, 4, -1, "CH_KOMP/chudy_switch_2f.png", 0, 260, 152 },
    { R::switchCustom, 3, -1, "CH_KOMP/chudy_switch_2f.png", 0, 325, 152 },
    { R::switchCustom, 0, -1, "CH_KOMP/chudy_switch_2f.png", 0, 433, 34 },
    { R::switchCustom, 6, -1, "CH_KOMP/chudy_switch_2f.png", 0, 433, 95 },
    { R::switchCustom, 10, -1, "CH_KOMP/chudy_switch_2f.png", 0, 540, 152 },
    { R::switchCustom, 9, -1, "CH_KOMP/chudy_switch_2f.png", 0, 605, 152 },
    { R::sliderContinuous, 7, -1, "CH_KOMP/chudy_knob2_90f.png", 90, 690, 58 },
    { R::sliderDiscrete, 11, -1, "CH_KOMP/chudy_knob1_3f.png", 3, 690, 135 },
    { R::sliderContinuous, 8, -1, "CH_KOMP/chudy_knob2_90f.png", 90, 774, 58 },
    { R::indicator, -1, 0, "CH_KOMP/chudy_meter_90f.png", 90, 221, 24 },
    { R::indicator, -1, 1, "CH_KOMP/chudy_meter_90f.png", 90, 497, 24 },
};
}

CH_KOMP::CH_KOMP (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "CH_KOMP/chudy_bg.png"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}

CH_KOMP::~CH_KOMP() = default;

void CH_KOMP::resized()
{
    sheet.place();
}

// The callback looks a level up by meter number, the third column of the indicator rows, which is
// -1 for controls.
void CH_KOMP::updateMeters()
{
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}
