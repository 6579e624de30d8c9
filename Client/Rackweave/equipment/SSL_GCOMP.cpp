#include "SSL_GCOMP.h"

namespace
{
using R = PanelSheetRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "SSL_GCOMP/gcomp_knob_90f.png", 90, 210, 33 },   // Threshold
    { R::sliderDiscrete, 1, -1, "SSL_GCOMP/gcomp_knob_6f.png", 6, 281, 33 },   // Attack
    { R::sliderDiscrete, 2, -1, "SSL_GCOMP/gcomp_knob_3f.png", 3, 352, 33 },   // Ratio
    { R::sliderDiscrete, 3, -1, "SSL_GCOMP/gcomp_knob_5f.png", 5, 422, 33 },   // Release
    { R::sliderContinuous, 4, -1, "SSL_GCOMP/gcomp_knob_90f.png", 90, 492, 33 },   // Makeup Gain
    { R::switchCustom, 5, -1, "SSL_GCOMP/gcomp_in.png", 0, 566, 34 },   // Compress In/Out
    { R::switchCustom, 6, -1, "SSL_GCOMP/gcomp_in.png", 0, 640, 34 },   // Sidechain In/Out
    { R::switchCustom, 7, -1, "SSL_GCOMP/gcomp_auto_fade.png", 0, 713, 34 },   // Auto Fade
    { R::sliderContinuous, 8, -1, "SSL_GCOMP/gcomp_knob_90f.png", 90, 778, 33 },   // Fade Rate
    { R::indicator, -1, 0, "SSL_GCOMP/gcomp_needle_90f.png", 90, 90, 25 },
};
}

SSL_GCOMP::SSL_GCOMP (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "SSL_GCOMP/gcomp_bg.png"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    // Opens showing the unit's present state.
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}

SSL_GCOMP::~SSL_GCOMP() = default;

void SSL_GCOMP::resized()
{
    sheet.place();
}

void SSL_GCOMP::updateMeters()
{
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}
