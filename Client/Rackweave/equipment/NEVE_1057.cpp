#include "NEVE_1057.h"

namespace
{
using R = PanelSheetRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderDiscrete, 0, -1, "NEVE_1057/neve_1057_knob1_3f.png", 3, 50, 24 },   // Gain
    { R::sliderContinuous, 1, -1, "NEVE_1057/neve_1057_knob4_90f.png", 90, 777, 22 },   // High Shelf Gain
    { R::sliderDiscrete, 2, -1, "NEVE_1057/neve_1057_knob3_5f.png", 5, 172, 21 },   // High Freq
    { R::sliderContinuous, 3, -1, "NEVE_1057/neve_1057_knob4_90f.png", 90, 534, 22 },   // Mid Gain
    { R::sliderDiscrete, 4, -1, "NEVE_1057/neve_1057_knob2_6f.png", 6, 650, 21 },   // Mid Freq
    { R::sliderContinuous, 5, -1, "NEVE_1057/neve_1057_knob4_90f.png", 90, 298, 22 },   // Low Shelf Gain
    { R::sliderDiscrete, 6, -1, "NEVE_1057/neve_1057_knob3_5f.png", 5, 413, 21 },   // Low Freq
};
}

NEVE_1057::NEVE_1057 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "NEVE_1057/neve_1057_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
}

NEVE_1057::~NEVE_1057() = default;

void NEVE_1057::resized()
{
    sheet.place();
}

std::vector<juce::Slider*> NEVE_1057::getLinkSliders()
{
    std::vector<juce::Slider*> sliders;
    for (size_t i = 0; i < 7; ++i)
        sliders.push_back (&sheet.get<juce::Slider> ((size_t) sheet.widgetForControl ((int) i)));
    return sliders;
}
