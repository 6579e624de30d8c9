#include "DANG_BAX.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderDiscrete, 0, -1, "DANG_BAX/knob_small_8f.png", 8, 88, 49 },   // Low Cut Freq
    { R::sliderDiscrete, 1, -1, "DANG_BAX/knob_small_8f.png", 8, 177, 49 },   // Low Shelf Freq
    { R::sliderContinuous, 2, -1, "DANG_BAX/knob_large_90f.png", 90, 278, 41 },   // Low Gain Left
    { R::sliderContinuous, 3, -1, "DANG_BAX/knob_large_90f.png", 90, 385, 41 },   // Low Gain Right
    { R::sliderContinuous, 4, -1, "DANG_BAX/knob_large_90f.png", 90, 495, 41 },   // High Gain Left
    { R::sliderContinuous, 5, -1, "DANG_BAX/knob_large_90f.png", 90, 604, 41 },   // High Gain Right
    { R::sliderDiscrete, 6, -1, "DANG_BAX/knob_small_8f.png", 8, 711, 49 },   // High Shelf Freq
    { R::sliderDiscrete, 7, -1, "DANG_BAX/knob_small_8f.png", 8, 805, 49 },   // High Cut Freq
    { R::switchCustom, 8, -1, "DANG_BAX/button_2f.png", 0, 459, 114 },   // Engage
};

const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 2, 3 },
    { L::slider, 4, 5 },
};
}

DANG_BAX::DANG_BAX (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "DANG_BAX/bax_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

DANG_BAX::~DANG_BAX()
{
    removeLinkListeners();
}

void DANG_BAX::resized()
{
    sheet.place();
}
