#include "MAS_MLA2.h"

#include "MeterRules.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderDiscrete, 0, -1, "MAS_MLA2/knob_6f.png", 6, 42, 25 },   // Ratio Left
    { R::sliderDiscrete, 1, -1, "MAS_MLA2/knob_21f.png", 21, 56, 145 },   // Input Left
    { R::sliderDiscrete, 2, -1, "MAS_MLA2/knob_6f.png", 6, 124, 25 },   // Attack Left
    { R::sliderDiscrete, 3, -1, "MAS_MLA2/knob_21f.png", 21, 175, 145 },   // Output Left
    { R::sliderDiscrete, 4, -1, "MAS_MLA2/knob_6f.png", 6, 205, 25 },   // Release Left
    { R::switchCustom, 5, -1, "MAS_MLA2/switch_2f.png", 0, 293, 148 },   // Meter Select Left
    { R::switchCustom, 6, -1, "MAS_MLA2/switch_2f.png", 0, 375, 148 },   // Comp In Left
    { R::switchCustom, 7, -1, "MAS_MLA2/switch_2f.png", 0, 378, 206 },   // Link
    { R::sliderDiscrete, 8, -1, "MAS_MLA2/knob_6f.png", 6, 498, 25 },   // Ratio Right
    { R::sliderDiscrete, 9, -1, "MAS_MLA2/knob_21f.png", 21, 512, 145 },   // Input Right
    { R::sliderDiscrete, 10, -1, "MAS_MLA2/knob_6f.png", 6, 579, 25 },   // Attack Right
    { R::sliderDiscrete, 11, -1, "MAS_MLA2/knob_21f.png", 21, 631, 145 },   // Output Right
    { R::sliderDiscrete, 12, -1, "MAS_MLA2/knob_6f.png", 6, 662, 25 },   // Release Right
    { R::switchCustom, 13, -1, "MAS_MLA2/switch_2f.png", 0, 748, 148 },   // Meter Select Right
    { R::switchCustom, 14, -1, "MAS_MLA2/switch_2f.png", 0, 826, 148 },   // Comp In Right
    { R::indicator, -1, 0, "MAS_MLA2/meter_90f.png", 90, 285, 7 },   // left meter
    { R::indicator, -1, 1, "MAS_MLA2/meter_90f.png", 90, 740, 7 },   // right meter
};

const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 0, 8 },
    { L::slider, 1, 9 },
    { L::slider, 2, 10 },
    { L::slider, 3, 11 },
    { L::slider, 4, 12 },
    { L::button, 5, 13 },
    { L::button, 6, 14 },
};
}

MAS_MLA2::MAS_MLA2 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "MAS_MLA2/mas_mla2_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.showReadings ([this] (int i) { return MeterRules::level (meterReading (i)); });
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

MAS_MLA2::~MAS_MLA2()
{
    removeLinkListeners();
}

void MAS_MLA2::resized()
{
    sheet.place();
}

void MAS_MLA2::updateMeters()
{
    sheet.showReadings ([this] (int i) { return MeterRules::level (meterReading (i)); });
}
