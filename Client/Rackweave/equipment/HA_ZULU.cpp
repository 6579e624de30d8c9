#include "HA_ZULU.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderDiscrete, 0, -1, "HA_ZULU/knob_4f.png", 4, 240, 47 },   // Deck Left
    { R::sliderDiscrete, 1, -1, "HA_ZULU/knob_12f.png", 12, 351, 31 },   // Bias Left
    { R::sliderDiscrete, 2, -1, "HA_ZULU/knob_11f.png", 11, 482, 29 },   // Enahance Left
    { R::sliderDiscrete, 3, -1, "HA_ZULU/knob_3f.png", 3, 608, 34 },   // Headroom Left
    { R::sliderDiscrete, 4, -1, "HA_ZULU/knob_4f.png", 4, 241, 217 },   // Deck Right
    { R::sliderDiscrete, 5, -1, "HA_ZULU/knob_12f.png", 12, 353, 228 },   // Bias Right
    { R::sliderDiscrete, 6, -1, "HA_ZULU/knob_11f.png", 11, 482, 226 },   // Enahance Right
    { R::sliderDiscrete, 7, -1, "HA_ZULU/knob_3f.png", 3, 608, 227 },   // Headroom Right
    { R::sliderDiscrete, 8, -1, "HA_ZULU/knob_4f.png", 4, 96, 47 },   // Tape Left
    { R::sliderDiscrete, 9, -1, "HA_ZULU/knob_4f.png", 4, 96, 217 },   // Tape Right
};

const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 0, 4 },
    { L::slider, 1, 5 },
    { L::slider, 2, 6 },
    { L::slider, 3, 7 },
    { L::slider, 8, 9 },
};
}

HA_ZULU::HA_ZULU (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "HA_ZULU/zulu_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

HA_ZULU::~HA_ZULU()
{
    removeLinkListeners();
}

void HA_ZULU::resized()
{
    sheet.place();
}
