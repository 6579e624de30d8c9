#include "STR_1660.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "STR_1660/strohm_knob1_90f.png", 90, 85, 15 },   // Sensitivity Left
    { R::sliderContinuous, 1, -1, "STR_1660/strohm_knob1_90f.png", 90, 85, 98 },   // Threshold Left
    { R::sliderContinuous, 2, -1, "STR_1660/strohm_knob1_90f.png", 90, 85, 185 },   // Overdrive Left
    { R::sliderDiscrete, 3, -1, "STR_1660/strohm_knob2_6f.png", 6, 181, 15 },   // Time Left
    { R::sliderDiscrete, 4, -1, "STR_1660/strohm_knob3_12f.png", 12, 181, 98 },   // Ratio Left
    { R::sliderContinuous, 5, -1, "STR_1660/strohm_knob1_90f.png", 90, 184, 185 },   // Attack Left
    { R::sliderDiscrete, 6, -1, "STR_1660/strohm_knob2_6f.png", 6, 644, 15 },   // Time Right
    { R::sliderDiscrete, 7, -1, "STR_1660/strohm_knob3_12f.png", 12, 644, 98 },   // Ratio Right
    { R::sliderContinuous, 8, -1, "STR_1660/strohm_knob1_90f.png", 90, 644, 185 },   // Attack Right
    { R::sliderContinuous, 9, -1, "STR_1660/strohm_knob1_90f.png", 90, 752, 15 },   // Sensitivity Right
    { R::sliderContinuous, 10, -1, "STR_1660/strohm_knob1_90f.png", 90, 752, 98 },   // Threshold Right
    { R::sliderContinuous, 11, -1, "STR_1660/strohm_knob1_90f.png", 90, 752, 185 },   // Overdrive Right
    { R::indicator, -1, 0, "STR_1660/strohm_meter_90f.png", 90, 285, 40 },
    { R::indicator, -1, 1, "STR_1660/strohm_meter_90f.png", 90, 465, 40 },
};

const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 0, 9 },
    { L::slider, 1, 10 },
    { L::slider, 2, 11 },
    { L::slider, 3, 6 },
    { L::slider, 4, 7 },
    { L::slider, 5, 8 },
};

// The right side goes in outer column first, as the left does.
const std::vector<int> addOrder = { 0, 1, 2, 3, 4, 5, 9, 10, 11, 6, 7, 8, 12, 13 };
}

STR_1660::STR_1660 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "STR_1660/strohm_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this, addOrder);
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

STR_1660::~STR_1660()
{
    removeLinkListeners();
}

void STR_1660::resized()
{
    sheet.place();
}

void STR_1660::updateMeters()
{
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}
