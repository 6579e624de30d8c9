/*
 * Builds a panel without meters from a widget table and a link table, and keeps the two in step
 * through shared control numbers. The constructor attaches the widgets before it appends the pairs
 * and listens to them, and the destructor stops listening while the sheet is still alive.
 */
#include "DUNM_CON.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::switchCustom, 0, -1, "DUNM_CON/dunm_con_button_small_2f.png", 0, 85, 57 },   // Cut 1 Left
    { R::sliderDiscrete, 1, -1, "DUNM_CON/dunm_con_knob_23f.png", 23, 40, 94 },   // Gain 1 Left
    { R::switchCustom, 2, -1, "DUNM_CON/dunm_con_button_small_2f.png", 0, 300, 57 },   // Cut 1 Right
    { R::sliderDiscrete, 3, -1, "DUNM_CON/dunm_con_knob_23f.png", 23, 253, 94 },   // Gain 1 Right
    { R::switchCustom, 4, -1, "DUNM_CON/dunm_con_button_1_2f.png", 0, 448, 27 },   // Insert 1
    { R::switchCustom, 5, -1, "DUNM_CON/dunm_con_button_2_2f.png", 0, 448, 101 },   // Insert 2
    { R::switchCustom, 6, -1, "DUNM_CON/dunm_con_button_3_2f.png", 0, 448, 173 },   // Insert 3
    { R::switchCustom, 7, -1, "DUNM_CON/dunm_con_button_small_2f.png", 0, 608, 57 },   // Cut 2 Left
    { R::sliderDiscrete, 8, -1, "DUNM_CON/dunm_con_knob_23f.png", 23, 563, 95 },   // Gain 2 Left
    { R::switchCustom, 9, -1, "DUNM_CON/dunm_con_button_small_2f.png", 0, 815, 57 },   // Cut 2 Right
    { R::sliderDiscrete, 10, -1, "DUNM_CON/dunm_con_knob_23f.png", 23, 769, 95 },   // Gain 2 Right
};

// Partners are 2 apart within each gain stage: Gain 1 pairs 1 with 3, and Cut 2 pairs 7 with 9.
// Stage 1 is never tied to stage 2. Knobs and switches alternate in the widget table, so check the
// kind when adding a pair.
const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 1, 3 },
    { L::slider, 8, 10 },
    { L::button, 0, 2 },
    { L::button, 7, 9 },
};
}

DUNM_CON::DUNM_CON (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "DUNM_CON/dunm_con_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    // Needs the lists that appendLinks has just filled.
    addLinkListeners();
}

DUNM_CON::~DUNM_CON()
{
    removeLinkListeners();
}

void DUNM_CON::resized()
{
    sheet.place();
}
