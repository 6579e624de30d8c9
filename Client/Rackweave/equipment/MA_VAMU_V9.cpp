/*
 * Assembles a two-channel compressor front from a widget table and a link table. Its meters start
 * from raw readings: meterReading supplies the value, MeterRules::level turns it into a level, and
 * sheet passes that to the indicator rows, first in the constructor and again on each
 * updateMeters. Links are set up last in the constructor and released in the destructor's body,
 * while sheet still exists.
 */
#include "MA_VAMU_V9.h"

#include "MeterRules.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::switchCustom, 0, -1, "MA_VAMU_V9/ma_vamu_v9_switch_ver_2f.png", 0, 87, 161 },   // Bypass L
    { R::switchCustom, 1, -1, "MA_VAMU_V9/ma_vamu_v9_switch_ver_2f.png", 0, 230, 122 },   // Limit/Compress L
    { R::sliderDiscrete, 2, -1, "MA_VAMU_V9/ma_vamu_v9_knob_5f.png", 5, 296, 59 },   // Recovery L
    { R::sliderContinuous, 3, -1, "MA_VAMU_V9/ma_vamu_v9_knob_90f.png", 90, 296, 138 },   // Threshold L
    { R::sliderContinuous, 4, -1, "MA_VAMU_V9/ma_vamu_v9_knob_90f.png", 90, 371, 59 },   // Output L
    { R::sliderContinuous, 5, -1, "MA_VAMU_V9/ma_vamu_v9_knob_90f.png", 90, 371, 137 },   // Attack L
    { R::switchCustom, 6, -1, "MA_VAMU_V9/ma_vamu_v9_switch_ver_2f.png", 0, 437, 142 },   // SCHP L
    { R::sliderDiscrete, 7, -1, "MA_VAMU_V9/ma_vamu_v9_knob_11f.png", 11, 450, 56 },   // Dual Input
    { R::switchCustom, 8, -1, "MA_VAMU_V9/ma_vamu_v9_switch_hor_2f.png", 0, 453, 175 },   // Link
    { R::switchCustom, 9, -1, "MA_VAMU_V9/ma_vamu_v9_switch_ver_2f.png", 0, 483, 142 },   // SC HP R
    { R::sliderContinuous, 10, -1, "MA_VAMU_V9/ma_vamu_v9_knob_90f.png", 90, 531, 59 },   // Output R
    { R::sliderContinuous, 11, -1, "MA_VAMU_V9/ma_vamu_v9_knob_90f.png", 90, 531, 137 },   // Attack R
    { R::sliderDiscrete, 12, -1, "MA_VAMU_V9/ma_vamu_v9_knob_5f.png", 5, 606, 59 },   // Recovery R
    { R::sliderContinuous, 13, -1, "MA_VAMU_V9/ma_vamu_v9_knob_90f.png", 90, 608, 138 },   // Threshold R
    { R::switchCustom, 14, -1, "MA_VAMU_V9/ma_vamu_v9_switch_ver_2f.png", 0, 686, 122 },   // Limit/Compress R
    { R::switchCustom, 15, -1, "MA_VAMU_V9/ma_vamu_v9_switch_ver_2f.png", 0, 832, 161 },   // Bypass R
    { R::indicator, -1, 0, "MA_VAMU_V9/ma_vamu_v9_meter_90f.png", 90, 65, 7 },   // L meter
    { R::indicator, -1, 1, "MA_VAMU_V9/ma_vamu_v9_meter_90f.png", 90, 720, 7 },   // R meter
};

// The switch pairs mirror around the middle, each adding up to 15 (0 and 15, 1 and 14, 6 and 9),
// but the knobs do not: 2 + 12 is 14 and 3 + 13 is 16. Take a new pair from the rows' parameter
// numbers, not from a sum.
const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 2, 12 },
    { L::slider, 3, 13 },
    { L::slider, 4, 10 },
    { L::slider, 5, 11 },
    { L::button, 0, 15 },
    { L::button, 1, 14 },
    { L::button, 6, 9 },
};
}

MA_VAMU_V9::MA_VAMU_V9 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "MA_VAMU_V9/ma_vamu_v9_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    // i is the reading number from an indicator row's third field, 0 for the left meter and 1 for
    // the right. The conversion has to stay the same as in updateMeters, or the same reading would
    // show differently after the first update.
    sheet.showReadings ([this] (int i) { return MeterRules::level (meterReading (i)); });
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

MA_VAMU_V9::~MA_VAMU_V9()
{
    removeLinkListeners();
}

void MA_VAMU_V9::resized()
{
    sheet.place();
}

void MA_VAMU_V9::updateMeters()
{
    sheet.showReadings ([this] (int i) { return MeterRules::level (meterReading (i)); });
}
