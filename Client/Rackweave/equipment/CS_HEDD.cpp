#include "CS_HEDD.h"

namespace
{
using R = PanelSheetRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "CS_HEDD/knob_90f.png", 90, 529, 24 },   // Triode
    { R::sliderContinuous, 1, -1, "CS_HEDD/knob_90f.png", 90, 648, 24 },   // Pentode
    { R::sliderContinuous, 2, -1, "CS_HEDD/knob_90f.png", 90, 766, 24 },   // Tape
};
}

CS_HEDD::CS_HEDD (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "CS_HEDD/cs_hedd_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
}

CS_HEDD::~CS_HEDD() = default;

void CS_HEDD::resized()
{
    sheet.place();
}
