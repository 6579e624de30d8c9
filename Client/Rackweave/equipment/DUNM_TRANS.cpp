/*
 * Shows two stepped selectors with two frames each and ties them as one slider pair, listening
 * from construction until destruction.
 */
#include "DUNM_TRANS.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderDiscrete, 0, -1, "DUNM_TRANS/knob_2f.png", 2, 190, 43 },   // Trans Left
    { R::sliderDiscrete, 1, -1, "DUNM_TRANS/knob_2f.png", 2, 601, 43 },   // Trans Right
};

const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 0, 1 },
};
}

DUNM_TRANS::DUNM_TRANS (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "DUNM_TRANS/dunm_trans_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

DUNM_TRANS::~DUNM_TRANS()
{
    // Has to happen before sheet is destroyed, which follows as soon as this body ends; the base
    // destructor would be too late.
    removeLinkListeners();
}

void DUNM_TRANS::resized()
{
    sheet.place();
}
