/*
 * Builds a single-channel panel of continuous knobs, one switch and one indicator from a table,
 * with no link pairs to register or remove. The constructor only attaches the widgets; the
 * indicator gets its level from updateMeters.
 */
#include "DBX_165A.h"

namespace
{
using R = PanelSheetRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "DBX_165A/dbx_165a_knob2_90f.png", 90, 38, 85 },   // Threshold
    { R::sliderContinuous, 1, -1, "DBX_165A/dbx_165a_knob1_90f.png", 90, 144, 73 },   // Compression
    { R::sliderContinuous, 2, -1, "DBX_165A/dbx_165a_knob2_90f.png", 90, 280, 87 },   // Attack
    { R::switchCustom, 3, -1, "DBX_165A/dbx_165a_button_2f.png", 0, 371, 146 },   // Auto Attack/Release
    { R::sliderContinuous, 4, -1, "DBX_165A/dbx_165a_knob2_90f.png", 90, 418, 87 },   // Release
    { R::sliderContinuous, 5, -1, "DBX_165A/dbx_165a_knob2_90f.png", 90, 525, 40 },   // Stop Level
    { R::sliderContinuous, 6, -1, "DBX_165A/dbx_165a_knob2_90f.png", 90, 629, 40 },   // Output Gain
    { R::indicator, -1, 0, "DBX_165A/dbx_165a_meter_90f.png", 90, 725, 70 },
};
}

DBX_165A::DBX_165A (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "DBX_165A/dbx_165a_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
}

DBX_165A::~DBX_165A() = default;

void DBX_165A::resized()
{
    sheet.place();
}

// This is the one place a level reaches the sheet, so the panel depends on this call for its first
// reading as well as later ones. The index passed in is the meter number from the indicator row,
// here 0.
void DBX_165A::updateMeters()
{
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}
