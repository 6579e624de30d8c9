#include "TC_CV.h"

#include "MeterRules.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::switchDiscrete, 0, -1, "TC_CV/switch_3f.png", 3, 77, 247 },   // Presence Left
    { R::sliderContinuous, 1, -1, "TC_CV/knob_large_90f.png", 90, 24, 122 },   // Drive Left
    { R::switchDiscrete, 2, -1, "TC_CV/switch_3f.png", 3, 127, 247 },   // Overdrive Left
    { R::sliderContinuous, 3, -1, "TC_CV/knob_large_90f.png", 90, 22, 15 },   // Bias Left
    { R::sliderDiscrete, 4, -1, "TC_CV/knob_10f.png", 10, 122, 46 },   // Function Left
    { R::switchCustom, 5, -1, "TC_CV/switch_2f.png", 0, 253, 247 },   // LPF Left
    { R::switchCustom, 6, -1, "TC_CV/switch_2f.png", 0, 304, 247 },   // Output Range Left
    { R::sliderContinuous, 7, -1, "TC_CV/knob_small_90f.png", 90, 364, 226 },   // Output Left
    { R::sliderContinuous, 8, -1, "TC_CV/knob_small_90f.png", 90, 520, 226 },   // Output Right
    { R::switchCustom, 9, -1, "TC_CV/switch_2f.png", 0, 624, 247 },   // Output Range Right
    { R::sliderDiscrete, 10, -1, "TC_CV/knob_10f.png", 10, 708, 46 },   // Function Right
    { R::switchCustom, 11, -1, "TC_CV/switch_2f.png", 0, 674, 247 },   // LPF Right
    { R::sliderContinuous, 12, -1, "TC_CV/knob_large_90f.png", 90, 842, 15 },   // Bias Right
    { R::sliderContinuous, 13, -1, "TC_CV/knob_large_90f.png", 90, 843, 122 },   // Drive Right
    { R::switchDiscrete, 14, -1, "TC_CV/switch_3f.png", 3, 791, 247 },   // Overdrive Right
    { R::switchDiscrete, 15, -1, "TC_CV/switch_3f.png", 3, 841, 247 },   // Presence Right
    { R::indicator, -1, 0, "TC_CV/meter_120f.png", 120, 252, 32 },   // Left meter
    { R::indicator, -1, 1, "TC_CV/meter_120f.png", 120, 500, 32 },   // Right meter
};

const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 0, 15 },
    { L::slider, 1, 13 },
    { L::slider, 3, 12 },
    { L::slider, 2, 14 },
    { L::slider, 4, 10 },
    { L::slider, 7, 8 },
    { L::button, 5, 11 },
    { L::button, 6, 9 },
};
}

TC_CV::TC_CV (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "TC_CV/cv_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.showReadings ([this] (int i) { return MeterRules::level (meterReading (i)); });
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

TC_CV::~TC_CV()
{
    removeLinkListeners();
}

void TC_CV::resized()
{
    sheet.place();
}

void TC_CV::updateMeters()
{
    sheet.showReadings ([this] (int i) { return MeterRules::level (meterReading (i)); });
}
