/*
 * Builds a compressor panel whose widgets all come from one row table: the sheet adds and places
 * them, and its needle is driven by base class readings turned into levels.
 */
#include "AS_BCOMP.h"

#include "MeterRules.h"

namespace
{
using R = PanelSheetRow;

// Creation order.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "AS_BCOMP/bcomp_knob_90f.png", 90, 232, 42 },   // Threshold
    { R::sliderDiscrete, 1, -1, "AS_BCOMP/bcomp_knob_3f.png", 3, 315, 42 },   // Ratio
    { R::sliderDiscrete, 2, -1, "AS_BCOMP/bcomp_knob_6f.png", 6, 400, 42 },   // Attack
    { R::sliderDiscrete, 3, -1, "AS_BCOMP/bcomp_knob_5f.png", 5, 495, 42 },   // Release
    { R::sliderContinuous, 4, -1, "AS_BCOMP/bcomp_knob_90f.png", 90, 585, 42 },   // Makeup Gain
    { R::switchCustom, 5, -1, "AS_BCOMP/bcomp_switch.png", 0, 653, 36 },   // Sidechain In/Out
    { R::switchCustom, 6, -1, "AS_BCOMP/bcomp_switch.png", 0, 720, 36 },   // Compress In/Out
    { R::indicator, -1, 0, "AS_BCOMP/bcomp_needle_90f.png", 90, 112, 32 },   // Needle meter
};

// Compress In/Out goes in before Sidechain In/Out.
const std::vector<int> addOrder = { 0, 1, 2, 3, 4, 6, 5, 7 };
}

AS_BCOMP::AS_BCOMP (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "AS_BCOMP/bcomp_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    // The entries are row numbers of the table, so a row has to be listed for its widget to be
    // added; 6 before 5 swaps the two switches.
    sheet.addTo (*this, addOrder);
    // Sets the needle from the present reading, so it does not wait for the first updateMeters().
    sheet.showReadings ([this] (int i) { return MeterRules::level (meterReading (i)); });
}

AS_BCOMP::~AS_BCOMP() = default;

void AS_BCOMP::resized()
{
    sheet.place();
}

void AS_BCOMP::updateMeters()
{
    sheet.showReadings ([this] (int i) { return MeterRules::level (meterReading (i)); });
}
