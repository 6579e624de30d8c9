/*
 * Shows five knobs from a table and hands them out in parameter order for linking with a second
 * module; it registers no listeners itself, so its destructor has nothing to undo.
 */
#include "NEVE_1058.h"

namespace
{
using R = PanelSheetRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderDiscrete, 0, -1, "NEVE_1058/neve_1058_knob1_3f.png", 3, 77, 14 },   // Gain
    { R::sliderContinuous, 1, -1, "NEVE_1058/neve_1058_knob2_90f.png", 90, 733, 22 },   // High Shelf Gain
    { R::sliderContinuous, 2, -1, "NEVE_1058/neve_1058_knob2_90f.png", 90, 413, 22 },   // Mid Gain
    { R::sliderDiscrete, 3, -1, "NEVE_1058/neve_1058_knob3_6f.png", 6, 555, 22 },   // Mid Freq
    { R::sliderContinuous, 4, -1, "NEVE_1058/neve_1058_knob2_90f.png", 90, 257, 22 },   // Low Shelf Gain
};
}

NEVE_1058::NEVE_1058 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "NEVE_1058/neve_1058_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
}

NEVE_1058::~NEVE_1058() = default;

void NEVE_1058::resized()
{
    sheet.place();
}

std::vector<juce::Slider*> NEVE_1058::getLinkSliders()
{
    std::vector<juce::Slider*> sliders;
    // An entry's position in the result is its parameter number, so two modules' lists line up:
    // entry 1 is High Shelf Gain, though that knob sits furthest right. A knob added to the table
    // needs a higher bound here.
    for (size_t i = 0; i < 5; ++i)
        sliders.push_back (&sheet.get<juce::Slider> ((size_t) sheet.widgetForControl ((int) i)));
    return sliders;
}
