/*
 * Sets up a two-sided panel in which all the tied controls are sliders, stepped or continuous, so
 * the link table adds no button pairs. Widgets are attached and given first meter readings, then
 * the pairs are appended and listened to. After that, resizing places the sheet and updateMeters
 * feeds it new levels, until the destructor detaches the listeners.
 */
#include "DA_FET3.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "DA_FET3/fet3_knob1_90f.png", 90, 66, 55 },   // Threshold Left
    { R::sliderContinuous, 1, -1, "DA_FET3/fet3_knob1_90f.png", 90, 98, 133 },   // HPF Left
    { R::sliderDiscrete, 2, -1, "DA_FET3/fet3_knob2_6f.png", 6, 144, 55 },   // Ratio Left
    { R::sliderContinuous, 3, -1, "DA_FET3/fet3_knob1_90f.png", 90, 174, 133 },   // Attack Left
    { R::sliderContinuous, 4, -1, "DA_FET3/fet3_knob1_90f.png", 90, 217, 55 },   // Release Left
    { R::sliderContinuous, 5, -1, "DA_FET3/fet3_knob1_90f.png", 90, 248, 133 },   // Gain Left
    { R::sliderDiscrete, 6, -1, "DA_FET3/fet3_switch_3f.png", 3, 338, 145 },   // Meter Control Left
    { R::sliderContinuous, 7, -1, "DA_FET3/fet3_knob1_90f.png", 90, 411, 133 },   // Link
    { R::sliderDiscrete, 8, -1, "DA_FET3/fet3_switch_3f.png", 3, 499, 145 },   // Meter Control Right
    { R::sliderContinuous, 9, -1, "DA_FET3/fet3_knob1_90f.png", 90, 602, 55 },   // Threshold Right
    { R::sliderContinuous, 10, -1, "DA_FET3/fet3_knob1_90f.png", 90, 636, 133 },   // HPF Right
    { R::sliderDiscrete, 11, -1, "DA_FET3/fet3_knob2_6f.png", 6, 680, 55 },   // Ratio Right
    { R::sliderContinuous, 12, -1, "DA_FET3/fet3_knob1_90f.png", 90, 712, 133 },   // Attack Right
    { R::sliderContinuous, 13, -1, "DA_FET3/fet3_knob1_90f.png", 90, 752, 55 },   // Release Right
    { R::sliderContinuous, 14, -1, "DA_FET3/fet3_knob1_90f.png", 90, 782, 133 },   // Gain Right
    { R::indicator, -1, 0, "DA_FET3/fet3_meter_90f.png", 90, 280, 10 },
    { R::indicator, -1, 1, "DA_FET3/fet3_meter_90f.png", 90, 443, 10 },
};

// The first six pairs are 9 apart, as in Threshold 0 with 9 and Gain 5 with 14. Meter Control
// breaks that pattern: the two selectors sit on either side of control 7, so 6 goes with 8, and
// adding 9 would wrongly reach 15, which no row has. Control 7 is in no pair.
const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 0, 9 },
    { L::slider, 1, 10 },
    { L::slider, 2, 11 },
    { L::slider, 3, 12 },
    { L::slider, 4, 13 },
    { L::slider, 5, 14 },
    { L::slider, 6, 8 },
};
}

DA_FET3::DA_FET3 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "DA_FET3/fet3_bg.png"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    // Pairs appended after this call could miss their listeners, so new links belong in the table
    // above.
    addLinkListeners();
}

DA_FET3::~DA_FET3()
{
    // The linked widgets are reached through sheet, which still exists here but not by the time
    // the base class is destroyed.
    removeLinkListeners();
}

void DA_FET3::resized()
{
    sheet.place();
}

void DA_FET3::updateMeters()
{
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}
