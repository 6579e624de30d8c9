#include "PU_EQP1A.h"

namespace
{
using R = PanelSheetRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "PU_EQP1A/eqp1a_large_knob_90f.png", 90, 56, 48 },   // Low Boost
    { R::sliderDiscrete, 1, -1, "PU_EQP1A/eqp1a_cps_knob_4f.png", 4, 170, 97 },   // Low Freq
    { R::sliderContinuous, 2, -1, "PU_EQP1A/eqp1a_large_knob_90f.png", 90, 269, 48 },   // Low Atten
    { R::sliderContinuous, 3, -1, "PU_EQP1A/eqp1a_large_knob_90f.png", 90, 379, 86 },   // Bandwidth
    { R::sliderContinuous, 4, -1, "PU_EQP1A/eqp1a_large_knob_90f.png", 90, 483, 48 },   // High Boost
    { R::sliderDiscrete, 5, -1, "PU_EQP1A/eqp1a_kcs_knob_7f.png", 7, 582, 98 },   // High Boost Freq
    { R::sliderContinuous, 6, -1, "PU_EQP1A/eqp1a_large_knob_90f.png", 90, 684, 48 },   // High Atten
    { R::sliderDiscrete, 7, -1, "PU_EQP1A/eqp1a_atten_knob_3f.png", 3, 804, 50 },   // High Atten Freq
};
}

PU_EQP1A::PU_EQP1A (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "PU_EQP1A/eqp1a_bg.png"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
}

PU_EQP1A::~PU_EQP1A() = default;

void PU_EQP1A::resized()
{
    sheet.place();
}

std::vector<juce::Slider*> PU_EQP1A::getLinkSliders()
{
    std::vector<juce::Slider*> sliders;
    for (size_t i = 0; i < 8; ++i)
        sliders.push_back (&sheet.get<juce::Slider> (i));
    return sliders;
}
