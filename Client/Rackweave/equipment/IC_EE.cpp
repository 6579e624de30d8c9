/*
 * Shows one switch and one stepped knob from a two-row table, with no meter or links.
 */
#include "IC_EE.h"

namespace
{
using R = PanelSheetRow;

// Creation order.
const std::vector<PanelSheetRow> sheetRows = {
    { R::switchCustom, 0, -1, "IC_EE/green_btn_2f.png", 0, 603, 85 },   // Enable
    { R::sliderDiscrete, 1, -1, "IC_EE/knob_6f.png", 6, 717, 66 },   // Freq
};

// The selector goes in first.
const std::vector<int> addOrder = { 1, 0 };
}

IC_EE::IC_EE (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "IC_EE/eliptical_filter_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    // addOrder lists row positions, so Freq (row 1) is added before Enable (row 0), the reverse of
    // creation.
    sheet.addTo (*this, addOrder);
}

IC_EE::~IC_EE() = default;

void IC_EE::resized()
{
    sheet.place();
}
