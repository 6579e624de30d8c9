/*
 * Lays out a limiter panel of knobs, button columns and one needle from a table, and hands its
 * controls out for linking. The constructor adds the widgets, sets the needle from reading 0 and
 * then ties each button column into a radio group of its own. Widgets are picked by number, so the
 * constructor, the meter update and both link lists depend on the row order of the table.
 */
#include "UA_1176.h"

#include "Indicator.h"

namespace
{
using R = PanelSheetRow;
const char* const knobLarge = "UA_1176/ua1176_knob_lg_90f.png";
const char* const knobSmall = "UA_1176/ua1176_knob_sm_90f.png";
const char* const button = "UA_1176/ua1176_button_stack.png";

// Creation order; the meter-mode column steps 31, 60, 88, 118 where the
// ratio column steps 31, 60, 89, 118.
const std::vector<PanelSheetRow> sheetRows = {
    // kind                control meter picture     frames  x    y
    { R::sliderContinuous, 0,      -1,   knobLarge,  90,     75,  31 },   // Input
    { R::sliderContinuous, 1,      -1,   knobLarge,  90,     263, 31 },   // Output
    { R::sliderContinuous, 2,      -1,   knobSmall,  90,     439, 24 },   // Attack
    { R::sliderContinuous, 3,      -1,   knobSmall,  90,     439, 99 },   // Release
    { R::switchCustom,     4,      -1,   button,     0,      557, 31 },   // Ratio 20
    { R::switchCustom,     5,      -1,   button,     0,      557, 60 },   // Ratio 12
    { R::switchCustom,     6,      -1,   button,     0,      557, 89 },   // Ratio 8
    { R::switchCustom,     7,      -1,   button,     0,      557, 118 },  // Ratio 4
    { R::switchCustom,     8,      -1,   button,     0,      794, 31 },   // Meter GR
    { R::switchCustom,     9,      -1,   button,     0,      794, 60 },   // Meter 8dB
    { R::switchCustom,     10,     -1,   button,     0,      794, 88 },   // Meter 4dB
    { R::switchCustom,     11,     -1,   button,     0,      794, 118 },  // Meter Off
    { R::indicator,        -1,     0,    "UA_1176/ua1176_meter_90f.png", 90, 611, 51 },
};
// The indicator is row 12, after knobs 0 to 3 and buttons 4 to 11; a control added above it moves
// this number.
constexpr size_t meterWidget = 12;
}

UA_1176::UA_1176 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "UA_1176/ua1176_bg.png"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.get<Indicator> (meterWidget).setLevel (meterLevel (0));
    // Widgets 4 to 7 are the ratios, 8 to 11 the meter modes. They use separate groups, 0 and 1,
    // so that choosing a ratio doesn't release the meter mode.
    assignRadioGroup ({ &sheet.get<juce::Button> (4), &sheet.get<juce::Button> (5), &sheet.get<juce::Button> (6),
                        &sheet.get<juce::Button> (7) },
                      0);
    assignRadioGroup ({ &sheet.get<juce::Button> (8), &sheet.get<juce::Button> (9), &sheet.get<juce::Button> (10),
                        &sheet.get<juce::Button> (11) },
                      1);
}

UA_1176::~UA_1176() = default;

void UA_1176::resized()
{
    sheet.place();
}

void UA_1176::updateMeters()
{
    auto& meter = sheet.get<Indicator> (meterWidget);
    meter.setLevel (meterLevel (0));
}

std::vector<juce::Slider*> UA_1176::getLinkSliders()
{
    // The pointers refer to widgets the sheet holds, so they are good only while this panel lives.
    std::vector<juce::Slider*> sliders;
    for (size_t i = 0; i <= 3; ++i)
        sliders.push_back (&sheet.get<juce::Slider> (i));
    return sliders;
}

std::vector<juce::Button*> UA_1176::getLinkButtons()
{
    // Both button groups go into one list, ratios first and then meter modes, in table order.
    std::vector<juce::Button*> buttons;
    for (size_t i = 4; i <= 11; ++i)
        buttons.push_back (&sheet.get<juce::Button> (i));
    return buttons;
}
