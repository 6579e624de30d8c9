#include "LTL_SB.h"

#include "MeterReading.h"

namespace
{
using R = PanelSheetRow;
const char* const button = "LTL_SB/sb_button.png";
const char* const gainKnob = "LTL_SB/sb_knob1_90f.png";
const char* const levelKnob = "LTL_SB/sb_knob2_90f.png";
const char* const stack = "LTL_SB/sb_meter_stack.png";
const char* const blueLed = "LTL_SB/sb_blue_led.png";

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    // kind                control meter picture                    frames x    y
    { R::sliderDiscrete,   0,      -1,   "LTL_SB/sb_knob3_4f.png",  4,     126, 27 },    // Mojo Type
    { R::switchCustom,     1,      -1,   button,                    0,     134, 109 },   // Mojo In/Out
    { R::sliderContinuous, 2,      -1,   gainKnob,                  90,    220, 99 },    // Gain A
    { R::sliderContinuous, 3,      -1,   levelKnob,                 90,    293, 99 },    // Output A
    { R::sliderContinuous, 4,      -1,   gainKnob,                  90,    385, 99 },    // Gain N
    { R::sliderContinuous, 5,      -1,   levelKnob,                 90,    458, 99 },    // Output N
    { R::switchCustom,     6,      -1,   button,                    0,     523, 109 },   // Tight
    { R::switchCustom,     7,      -1,   button,                    0,     552, 109 },   // Tone
    { R::sliderContinuous, 8,      -1,   levelKnob,                 90,    596, 99 },    // Low Freq
    { R::switchCustom,     9,      -1,   button,                    0,     651, 109 },   // Bass/Sub
    { R::switchCustom,     10,     -1,   button,                    0,     686, 109 },   // Air/Presence
    { R::sliderContinuous, 11,     -1,   levelKnob,                 90,    728, 99 },    // High Freq
    { R::switchCustom,     12,     -1,   button,                    0,     785, 109 },   // Vintage
    { R::indicator,        -1,     0,    stack,                     20,    453, 27 },    // upper stack
    { R::indicator,        -1,     1,    stack,                     20,    453, 56 },    // lower stack
    // The lamps carry meter indices but follow the controls, never a reading.
    { R::indicator,        -1,     2,    blueLed,                   2,     276, 135 },   // Mojo lamp 1
    { R::indicator,        -1,     3,    blueLed,                   2,     359, 135 },   // Mojo lamp 2
    { R::indicator,        -1,     4,    blueLed,                   2,     442, 135 },   // Mojo lamp 3
    { R::indicator,        -1,     5,    blueLed,                   2,     679, 135 },   // Tone lamp
};

struct MojoLeds
{
    bool first, second, third;
};
// By Mojo type.
const MojoLeds mojoLeds[] = {
    { true, false, false },
    { false, false, true },
    { true, false, true },
    { true, true, true },
};
}

LTL_SB::LTL_SB (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "LTL_SB/sb_bg.png"),
      sheet (s.getParameterStore(), params, sheetRows),
      mojoType (sheet.get<juce::Slider> (mojoTypeKnob)),
      mojo (sheet.get<juce::Button> (mojoInOut)),
      tone (sheet.get<juce::Button> (toneSwitch))
{
    sheet.addTo (*this);
    // Opens showing the unit's present state.
    showStacks();
    mojoType.addListener (this);
    mojo.addListener (this);
    tone.addListener (this);
    refreshMojoLeds();
    indicator (toneLed).setLevel (tone.getToggleState() ? 1.0f : 0.0f);
}

LTL_SB::~LTL_SB()
{
    mojoType.removeListener (this);
    mojo.removeListener (this);
    tone.removeListener (this);
}

void LTL_SB::resized()
{
    sheet.place();
}

float LTL_SB::stackLevel (int32_t mask)
{
    // A 21-frame strip reads bits 0 to 19 and gives (bit + 1) / 20.
    return MeterReading::levelFromMask (mask, 21);
}

void LTL_SB::showStacks()
{
    for (int w : { upperStack, lowerStack })
        indicator (w).setLevel (stackLevel (meterMask (sheet.widget ((size_t) w).row.meter)));
}

void LTL_SB::updateMeters()
{
    showStacks();
}

void LTL_SB::showMojoType (int type)
{
    if (type < 0 || type >= (int) std::size (mojoLeds))
        return;
    const auto& leds = mojoLeds[type];
    indicator (mojoLed1).setLevel (leds.first ? 1.0f : 0.0f);
    indicator (mojoLed2).setLevel (leds.second ? 1.0f : 0.0f);
    indicator (mojoLed3).setLevel (leds.third ? 1.0f : 0.0f);
}

void LTL_SB::refreshMojoLeds()
{
    if (mojo.getToggleState())
    {
        // Truncated; a value beyond an int's range is no Mojo type.
        const double value = mojoType.getValue();
        showMojoType (value > -1.0 && value < (double) std::size (mojoLeds) ? (int) value : -1);
        return;
    }
    for (int w : { mojoLed1, mojoLed2, mojoLed3 })
        indicator (w).setLevel (0.0f);
}

void LTL_SB::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &mojoType)
        refreshMojoLeds();
    EquipComp::sliderValueChanged (slider);
}

void LTL_SB::buttonClicked (juce::Button* button)
{
    if (button == &mojo)
        refreshMojoLeds();
    else if (button == &tone)
    {
        indicator (toneLed).setLevel (tone.getToggleState() ? 1.0f : 0.0f);
        indicator (toneLed).repaint();
    }
    EquipComp::buttonClicked (button);
}
