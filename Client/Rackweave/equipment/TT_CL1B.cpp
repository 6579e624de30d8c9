/*
 * Shows a compressor panel whose controls and single needle come from one table of strips. The
 * constructor adds the widgets and pushes a first reading to the needle, updateMeters repeats that
 * push with the same conversion, and resized leaves the placing to the sheet.
 */
#include "TT_CL1B.h"

namespace
{
using R = PanelSheetRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "TT_CL1B/tt_cl1b_knob1_90f.png", 90, 152, 30 },   // Gain
    { R::sliderContinuous, 1, -1, "TT_CL1B/tt_cl1b_knob1_90f.png", 90, 152, 145 },   // Attack
    { R::sliderContinuous, 2, -1, "TT_CL1B/tt_cl1b_knob1_90f.png", 90, 294, 30 },   // Ratio
    { R::sliderContinuous, 3, -1, "TT_CL1B/tt_cl1b_knob1_90f.png", 90, 294, 145 },   // Release
    { R::sliderContinuous, 4, -1, "TT_CL1B/tt_cl1b_knob1_90f.png", 90, 433, 30 },   // Threshold
    { R::sliderDiscrete, 5, -1, "TT_CL1B/tt_cl1b_knob2_3f.png", 3, 445, 143 },   // Select
    { R::sliderDiscrete, 6, -1, "TT_CL1B/tt_cl1b_knob2_3f.png", 3, 557, 35 },   // Meter Select
    { R::indicator, -1, 0, "TT_CL1B/tt_cl1b_meter_90f.png", 90, 642, 28 },
};
}

TT_CL1B::TT_CL1B (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "TT_CL1B/tt_cl1b_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    // Gives the needle the current level at once, without waiting for the first update. The only
    // indicator row has meter index 0, whatever the Meter Select knob says.
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}

TT_CL1B::~TT_CL1B() = default;

void TT_CL1B::resized()
{
    sheet.place();
}

void TT_CL1B::updateMeters()
{
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}
