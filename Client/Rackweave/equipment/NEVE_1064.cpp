#include "NEVE_1064.h"

namespace
{
using R = PanelSheetRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderDiscrete, 0, -1, "NEVE_1064/neve_1064_knob1_5f.png", 5, 23, 26 },   // Gain
    { R::sliderContinuous, 1, -1, "NEVE_1064/neve_1064_knob2_90f.png", 90, 772, 26 },   // High Shelf Gain
    { R::sliderContinuous, 2, -1, "NEVE_1064/neve_1064_knob2_90f.png", 90, 521, 26 },   // Mid Gain
    { R::sliderDiscrete, 3, -1, "NEVE_1064/neve_1064_knob3_6f.png", 6, 644, 25 },   // Mid Freq
    { R::sliderContinuous, 4, -1, "NEVE_1064/neve_1064_knob2_90f.png", 90, 285, 26 },   // Low Shelf Gain
    { R::sliderDiscrete, 5, -1, "NEVE_1064/neve_1064_knob5_5f.png", 5, 398, 28 },   // Low Freq
    { R::sliderDiscrete, 6, -1, "NEVE_1064/neve_1064_knob4_5f.png", 5, 157, 26 },   // HPF Freq
};
}

NEVE_1064::NEVE_1064 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "NEVE_1064/neve_1064_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
}

NEVE_1064::~NEVE_1064() = default;

void NEVE_1064::resized()
{
    sheet.place();
}

std::vector<juce::Slider*> NEVE_1064::getLinkSliders()
{
    std::vector<juce::Slider*> sliders;
    for (size_t i = 0; i < 7; ++i)
        sliders.push_back (&sheet.get<juce::Slider> ((size_t) sheet.widgetForControl ((int) i)));
    return sliders;
}
