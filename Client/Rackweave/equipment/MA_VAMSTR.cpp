/*
 * Builds the front of a two-channel compressor/limiter from two tables: sheetRows gives the
 * widgets their parameter or reading number, image and position, and linkRows pairs left controls
 * with right ones. The constructor hands the first table to sheet, adds the widgets, shows the
 * first meter levels and then sets up the links. After that resized places the widgets and
 * updateMeters refreshes the two meters, until the destructor takes the link listeners off again.
 */
#include "MA_VAMSTR.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::switchCustom, 0, -1, "MA_VAMSTR/ma_vamstr_switch_ver_2f.png", 0, 75, 158 },   // Bypass L
    { R::switchCustom, 1, -1, "MA_VAMSTR/ma_vamstr_switch_ver_2f.png", 0, 210, 122 },   // Limit/Compress L
    { R::sliderDiscrete, 2, -1, "MA_VAMSTR/ma_vamstr_knob_5f.png", 5, 274, 59 },   // Recovery L
    { R::sliderContinuous, 3, -1, "MA_VAMSTR/ma_vamstr_knob_90f.png", 90, 274, 138 },   // Threshold L
    { R::sliderContinuous, 4, -1, "MA_VAMSTR/ma_vamstr_knob_90f.png", 90, 350, 59 },   // Output L
    { R::sliderDiscrete, 5, -1, "MA_VAMSTR/ma_vamstr_knob_11f.png", 11, 349, 137 },   // Attack L
    { R::switchCustom, 6, -1, "MA_VAMSTR/ma_vamstr_switch_ver_2f.png", 0, 415, 139 },   // Mid Side In
    { R::sliderDiscrete, 7, -1, "MA_VAMSTR/ma_vamstr_knob_5f.png", 5, 429, 59 },   // Dual Input
    { R::switchCustom, 8, -1, "MA_VAMSTR/ma_vamstr_switch_hor_2f.png", 0, 431, 182 },   // link
    { R::switchCustom, 9, -1, "MA_VAMSTR/ma_vamstr_switch_ver_2f.png", 0, 461, 139 },   // Mid Side Out
    { R::sliderContinuous, 10, -1, "MA_VAMSTR/ma_vamstr_knob_90f.png", 90, 509, 59 },   // Output R
    { R::sliderDiscrete, 11, -1, "MA_VAMSTR/ma_vamstr_knob_11f.png", 11, 509, 137 },   // Attack R
    { R::sliderDiscrete, 12, -1, "MA_VAMSTR/ma_vamstr_knob_5f.png", 5, 584, 59 },   // Recovery R
    { R::sliderContinuous, 13, -1, "MA_VAMSTR/ma_vamstr_knob_90f.png", 90, 584, 138 },   // Threshold R
    { R::switchCustom, 14, -1, "MA_VAMSTR/ma_vamstr_switch_ver_2f.png", 0, 663, 122 },   // Limit/Compress R
    { R::switchCustom, 15, -1, "MA_VAMSTR/ma_vamstr_switch_ver_2f.png", 0, 800, 158 },   // Bypass R
    { R::indicator, -1, 0, "MA_VAMSTR/ma_vamstr_meter_90f.png", 90, 51, 7 },
    { R::indicator, -1, 1, "MA_VAMSTR/ma_vamstr_meter_90f.png", 90, 690, 7 },
};

// The numbers are parameter numbers, and no fixed offset turns left into right: Recovery goes from
// 2 to 12, but Output from 4 to 10. Dual Input (7) and link (8) have no partner, so they are
// absent.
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

MA_VAMSTR::MA_VAMSTR (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "MA_VAMSTR/ma_vamstr_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
    // The pairs go into sliderLinks and buttonLinks before addLinkListeners runs, so that call
    // finds them in place.
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

MA_VAMSTR::~MA_VAMSTR()
{
    // Done in the body because sheet is destroyed right after it, before the EquipComp part.
    removeLinkListeners();
}

void MA_VAMSTR::resized()
{
    sheet.place();
}

void MA_VAMSTR::updateMeters()
{
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}
