/*
 * Builds a panel of five knobs from a table: the constructor hands the rows and the parameter list
 * to a sheet and adds its widgets to this component, and resized has the sheet place them.
 */
#include "ALT_1567A.h"

namespace
{
using R = PanelSheetRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "ALT_1567A/altec_1567a_knob1_90f.png", 90, 251, 151 },   // Mix 1
    { R::sliderContinuous, 1, -1, "ALT_1567A/altec_1567a_knob1_90f.png", 90, 361, 151 },   // Mix 2
    { R::sliderContinuous, 2, -1, "ALT_1567A/altec_1567a_knob2_90f.png", 90, 370, 36 },   // Bass
    { R::sliderContinuous, 3, -1, "ALT_1567A/altec_1567a_knob2_90f.png", 90, 473, 36 },   // Treble
    { R::sliderContinuous, 4, -1, "ALT_1567A/altec_1567a_knob1_90f.png", 90, 559, 151 },   // Master
};
}

ALT_1567A::ALT_1567A (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "ALT_1567A/altec_1567a_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    // The sheet is built in the initialiser list, so its widgets exist by now.
    sheet.addTo (*this);
}

ALT_1567A::~ALT_1567A() = default;

void ALT_1567A::resized()
{
    sheet.place();
}
