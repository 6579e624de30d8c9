/*
 * Runs a two-sided panel from two tables, one describing the widgets and one the pairs tied across
 * the sides. The constructor attaches the widgets, shows first readings, adds the pairs to the
 * inherited slider and button lists and then starts listening. The destructor undoes the
 * listening, and updateMeters refreshes both meters through the same callback the constructor
 * uses.
 */
#include "DA_COMP2.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "DA_COMP2/da_comp2_knob_90f.png", 90, 112, 42 },   // Comp Left
    { R::sliderContinuous, 1, -1, "DA_COMP2/da_comp2_knob_90f.png", 90, 173, 42 },   // Output Left
    { R::switchCustom, 2, -1, "DA_COMP2/da_comp2_button_orange.png", 0, 229, 59 },   // Release Left
    { R::switchCustom, 3, -1, "DA_COMP2/da_comp2_button_red.png", 0, 265, 59 },   // Attack Left
    { R::switchCustom, 4, -1, "DA_COMP2/da_comp2_button_orange.png", 0, 300, 59 },   // Ratio Left
    { R::switchCustom, 5, -1, "DA_COMP2/da_comp2_button_orange.png", 0, 435, 59 },   // Meter Select
    { R::switchCustom, 6, -1, "DA_COMP2/da_comp2_button_red.png", 0, 471, 59 },   // Link
    { R::sliderContinuous, 7, -1, "DA_COMP2/da_comp2_knob_90f.png", 90, 618, 42 },   // Comp Right
    { R::sliderContinuous, 8, -1, "DA_COMP2/da_comp2_knob_90f.png", 90, 677, 42 },   // Output Right
    { R::switchCustom, 9, -1, "DA_COMP2/da_comp2_button_orange.png", 0, 736, 59 },   // Release Right
    { R::switchCustom, 10, -1, "DA_COMP2/da_comp2_button_red.png", 0, 770, 59 },   // Attack Right
    { R::switchCustom, 11, -1, "DA_COMP2/da_comp2_button_orange.png", 0, 805, 59 },   // Ratio Right
    { R::indicator, -1, 0, "DA_COMP2/da_comp2_meter_90f.png", 90, 332, 10 },
    { R::indicator, -1, 1, "DA_COMP2/da_comp2_meter_90f.png", 90, 509, 10 },
};

// The right-hand number is the left plus 7: Comp Left 0 goes with 7, and Ratio Left 4 with 11. The
// kind must agree with the widget rows, slider for knobs and button for switches.
const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 0, 7 },
    { L::slider, 1, 8 },
    { L::button, 2, 9 },
    { L::button, 3, 10 },
    { L::button, 4, 11 },
};
}

DA_COMP2::DA_COMP2 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "DA_COMP2/da_comp2_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    // Comes after appendLinks because it takes no arguments and relies on the link lists already
    // being filled.
    addLinkListeners();
}

// Listeners come off in this body because sheet is destroyed right after it, before the base
// destructor runs.
DA_COMP2::~DA_COMP2()
{
    removeLinkListeners();
}

void DA_COMP2::resized()
{
    sheet.place();
}

void DA_COMP2::updateMeters()
{
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}
