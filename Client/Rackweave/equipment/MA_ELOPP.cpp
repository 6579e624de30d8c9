/*
 * Builds the panel of a two-channel unit from a table of knobs, switches and two 90-frame meters,
 * and pairs the left controls with the right. The constructor creates the sheet, adds its widgets,
 * shows the current readings and then sets up the links; later readings arrive through
 * updateMeters, which maps each one through MeterRules::level.
 */
#include "MA_ELOPP.h"

#include "MeterRules.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "MA_ELOPP/knob_90f.png", 90, 48, 41 },   // Gain L
    { R::switchCustom, 1, -1, "MA_ELOPP/btn_hp_flat_2f.png", 0, 89, 165 },   // HPF L
    { R::sliderContinuous, 2, -1, "MA_ELOPP/knob_90f.png", 90, 129, 41 },   // Reduction L
    { R::switchCustom, 3, -1, "MA_ELOPP/btn_comp_limit_2f.png", 0, 149, 165 },   // Comp/Limit L
    { R::switchCustom, 4, -1, "MA_ELOPP/btn_op_red_2f.png", 0, 198, 165 },   // Meter Select
    { R::switchCustom, 5, -1, "MA_ELOPP/btn_link_stereo_2f.png", 0, 664, 165 },   // Link
    { R::switchCustom, 6, -1, "MA_ELOPP/btn_comp_limit_2f.png", 0, 724, 165 },   // Comp/Limit R
    { R::sliderContinuous, 7, -1, "MA_ELOPP/knob_90f.png", 90, 738, 41 },   // Reduction R
    { R::switchCustom, 8, -1, "MA_ELOPP/btn_hp_flat_2f.png", 0, 784, 165 },   // HPF R
    { R::sliderContinuous, 9, -1, "MA_ELOPP/knob_90f.png", 90, 818, 41 },   // Gain R
    { R::indicator, -1, 0, "MA_ELOPP/meter_90f.png", 90, 204, 29 },   // Left meter
    { R::indicator, -1, 1, "MA_ELOPP/meter_90f.png", 90, 540, 29 },   // Right meter
};

// Left control first, then its right counterpart, by control number. Controls 4 and 5, Meter
// Select and Link, serve both channels and so have no pair.
const std::vector<PanelLinkRow> linkRows = {
    { L::button, 1, 8 },
    { L::button, 3, 6 },
    { L::slider, 0, 9 },
    { L::slider, 2, 7 },
};
}

MA_ELOPP::MA_ELOPP (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "MA_ELOPP/elopp_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.showReadings ([this] (int i) { return MeterRules::level (meterReading (i)); });
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

MA_ELOPP::~MA_ELOPP()
{
    // Detaches while the linked widgets still exist: the sheet is a member, destroyed only after
    // this body ends.
    removeLinkListeners();
}

void MA_ELOPP::resized()
{
    sheet.place();
}

void MA_ELOPP::updateMeters()
{
    sheet.showReadings ([this] (int i) { return MeterRules::level (meterReading (i)); });
}
