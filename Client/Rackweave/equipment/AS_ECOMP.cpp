/*
 * Assembles a compressor panel from one table of thirteen rows, held by a single sheet. The
 * constructor adds the widgets in a separate order and shows a first reading. After that
 * updateMeters() refreshes the meter and resized() repeats the placement.
 */
#include "AS_ECOMP.h"

#include "MeterRules.h"

namespace
{
using R = PanelSheetRow;

// Creation order.
const std::vector<PanelSheetRow> sheetRows = {
    { R::switchCustom, 0, -1, "AS_ECOMP/switch_2f.png", 0, 222, 10 },   // Link
    { R::switchCustom, 1, -1, "AS_ECOMP/switch_2f.png", 0, 222, 67 },   // Slam
    { R::sliderContinuous, 2, -1, "AS_ECOMP/knob_90f.png", 90, 281, 33 },   // Blend
    { R::sliderContinuous, 3, -1, "AS_ECOMP/knob_90f.png", 90, 339, 33 },   // Width
    { R::sliderContinuous, 4, -1, "AS_ECOMP/knob_90f.png", 90, 397, 33 },   // Threshold
    { R::sliderDiscrete, 5, -1, "AS_ECOMP/knob_ratio_6f.png", 6, 464, 36 },   // Ratio
    { R::sliderDiscrete, 6, -1, "AS_ECOMP/knob_11f.png", 11, 534, 36 },   // Attack
    { R::sliderDiscrete, 7, -1, "AS_ECOMP/knob_11f.png", 11, 604, 36 },   // Release
    { R::sliderContinuous, 8, -1, "AS_ECOMP/knob_90f.png", 90, 668, 33 },   // Makeup Gain
    { R::sliderDiscrete, 9, -1, "AS_ECOMP/knob_sc_6f.png", 6, 740, 36 },   // Sidechain
    { R::switchCustom, 10, -1, "AS_ECOMP/button_2f.png", 0, 801, 32 },   // Iron
    { R::switchCustom, 11, -1, "AS_ECOMP/button_2f.png", 0, 862, 32 },   // Compress
    { R::indicator, -1, 0, "AS_ECOMP/meter_90f.png", 90, 86, 10 },   // Meter
};

// The Sidechain selector goes in after Iron and Compress.
const std::vector<int> addOrder = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 9, 12 };
}

AS_ECOMP::AS_ECOMP (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "AS_ECOMP/ecomp_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    // Row 9 is held back until 10 and 11 are in, which changes only the child order: control
    // numbers and positions still come from the table.
    sheet.addTo (*this, addOrder);
    sheet.showReadings ([this] (int i) { return MeterRules::level (meterReading (i)); });
}

AS_ECOMP::~AS_ECOMP() = default;

void AS_ECOMP::resized()
{
    sheet.place();
}

void AS_ECOMP::updateMeters()
{
    // The same conversion as in the constructor; a change to one has to be made to both, or the
    // meter would open on a different scale.
    sheet.showReadings ([this] (int i) { return MeterRules::level (meterReading (i)); });
}
