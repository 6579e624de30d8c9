/*
 * Builds a compressor panel from one table of knobs, switches and a meter, all owned by sheet. The
 * meter is set once during construction and again on each updateMeters() call. The panel keeps no
 * link pairs of its own; it hands out its knobs and switches through getLinkSliders() and
 * getLinkButtons().
 */
#include "HD_BG2.h"

namespace
{
using R = PanelSheetRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "HD_BG2/hd_bg2_knob_90f.png", 90, 64, 22 },   // Input
    { R::switchCustom, 1, -1, "HD_BG2/hd_bg2_hor_switch.png", 0, 78, 149 },   // Impedance
    { R::switchCustom, 2, -1, "HD_BG2/hd_bg2_hor_switch.png", 0, 170, 149 },   // Feedback
    { R::sliderContinuous, 3, -1, "HD_BG2/hd_bg2_knob_90f.png", 90, 185, 22 },   // Output
    { R::switchCustom, 4, -1, "HD_BG2/hd_bg2_hor_switch.png", 0, 253, 149 },   // Attack
    { R::switchCustom, 5, -1, "HD_BG2/hd_bg2_vert_switch.png", 0, 337, 21 },   // Compression
    { R::sliderDiscrete, 6, -1, "HD_BG2/hd_bg2_knob_6f.png", 6, 308, 79 },   // Release
    { R::switchCustom, 7, -1, "HD_BG2/hd_bg2_vert_switch.png", 0, 728, 22 },   // Link
    { R::indicator, -1, 0, "HD_BG2/hd_bg2_meter_160f.png", 160, 532, 6 },
};
}

HD_BG2::HD_BG2 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "HD_BG2/hd_bg2_bg.png"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    // Gives the meter a position before the first updateMeters() call.
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}

HD_BG2::~HD_BG2() = default;

void HD_BG2::resized()
{
    sheet.place();
}

void HD_BG2::updateMeters()
{
    sheet.showReadings ([this] (int i) { return meterLevel (i); });
}

// The pointers refer to widgets owned by sheet, so they must not outlive this panel.
std::vector<juce::Slider*> HD_BG2::getLinkSliders()
{
    std::vector<juce::Slider*> list;
    // These are control numbers, not widget positions, and each must belong to a slider row
    // because get is asked for a juce::Slider.
    for (int control : { 0, 3, 6 })
        list.push_back (&sheet.get<juce::Slider> ((size_t) sheet.widgetForControl (control)));
    return list;
}

std::vector<juce::Button*> HD_BG2::getLinkButtons()
{
    std::vector<juce::Button*> list;
    // The five switchCustom rows, Link (7) included; a new switch has to be added here by hand.
    for (int control : { 1, 2, 4, 5, 7 })
        list.push_back (&sheet.get<juce::Button> ((size_t) sheet.widgetForControl (control)));
    return list;
}
