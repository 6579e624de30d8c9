#include "MAAG_K.h"

#include "LED.h"

namespace
{
using R = PanelSheetRow;

// Creation order, which is also the order they are added in: the controls,
// then the lamps that mirror the switches (lamps 0, 1, 2, 6 and 11 have no
// switch and stay dark).
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "MAAG_K/maag_k_knob_black_90f.png", 90, 7, 70 },   // Input Atten
    { R::sliderContinuous, 1, -1, "MAAG_K/maag_k_knob_white_90f.png", 90, 59, 70 },   // Input Gain
    { R::sliderDiscrete, 2, -1, "MAAG_K/maag_k_knob_black_4f.png", 4, 115, 64 },   // Comp Range
    { R::sliderContinuous, 3, -1, "MAAG_K/maag_k_knob_green_90f.png", 90, 159, 72 },   // Ratio
    { R::sliderContinuous, 4, -1, "MAAG_K/maag_k_knob_orange_90f.png", 90, 207, 72 },   // Threshold
    { R::sliderDiscrete, 5, -1, "MAAG_K/maag_k_knob_red_6f.png", 6, 255, 64 },   // Side Chain
    { R::sliderContinuous, 6, -1, "MAAG_K/maag_k_knob_green_90f.png", 90, 306, 72 },   // Attack
    { R::sliderContinuous, 7, -1, "MAAG_K/maag_k_knob_green_90f.png", 90, 350, 72 },   // Release
    { R::switchCustom, 8, -1, "MAAG_K/maag_k_button_2f.png", 0, 393, 87 },   // FB FF
    { R::switchCustom, 9, -1, "MAAG_K/maag_k_button_2f.png", 0, 430, 103 },   // K Comp In
    { R::sliderContinuous, 10, -1, "MAAG_K/maag_k_knob_orange_90f.png", 90, 436, 34 },   // K Comp Thresh
    { R::sliderContinuous, 11, -1, "MAAG_K/maag_k_knob_yellow_90f.png", 90, 495, 71 },   // Gain Left
    { R::switchCustom, 12, -1, "MAAG_K/maag_k_button_2f.png", 0, 541, 87 },   // LMF In
    { R::sliderDiscrete, 13, -1, "MAAG_K/maag_k_knob_red_6f.png", 6, 580, 64 },   // LMF Freq
    { R::switchCustom, 14, -1, "MAAG_K/maag_k_button_2f.png", 0, 638, 87 },   // LMF Q
    { R::sliderContinuous, 15, -1, "MAAG_K/maag_k_knob_yellow_90f.png", 90, 670, 71 },   // Gain Right
    { R::switchCustom, 16, -1, "MAAG_K/maag_k_button_2f.png", 0, 718, 87 },   // Air In
    { R::sliderDiscrete, 17, -1, "MAAG_K/maag_k_knob_blue_6f.png", 6, 751, 65 },   // Air Freq
    { R::sliderContinuous, 18, -1, "MAAG_K/maag_k_knob_white_90f.png", 90, 813, 71 },   // Makeup Gain
    { R::switchCustom, 19, -1, "MAAG_K/maag_k_button_2f.png", 0, 864, 48 },   // Soft Limit
    { R::switchCustom, 20, -1, "MAAG_K/maag_k_button_2f.png", 0, 864, 99 },   // Engage
    { R::led, -1, -1, "MAAG_K/maag_k_red_led.png", 0, 47, 68 },      // lamp 0
    { R::led, -1, -1, "MAAG_K/maag_k_green_led.png", 0, 47, 103 },   // lamp 1
    { R::led, -1, -1, "MAAG_K/maag_k_blue_led.png", 0, 196, 67 },    // lamp 2
    { R::led, -1, -1, "MAAG_K/maag_k_orange_led.png", 0, 392, 118 }, // lamp 3: FB FF off
    { R::led, -1, -1, "MAAG_K/maag_k_orange_led.png", 0, 410, 118 }, // lamp 4: FB FF on
    { R::led, -1, -1, "MAAG_K/maag_k_green_led.png", 0, 436, 125 },  // lamp 5: K Comp In
    { R::led, -1, -1, "MAAG_K/maag_k_blue_led.png", 0, 464, 88 },    // lamp 6
    { R::led, -1, -1, "MAAG_K/maag_k_green_led.png", 0, 548, 111 },  // lamp 7: LMF In
    { R::led, -1, -1, "MAAG_K/maag_k_orange_led.png", 0, 635, 118 }, // lamp 8: LMF Q off
    { R::led, -1, -1, "MAAG_K/maag_k_orange_led.png", 0, 653, 118 }, // lamp 9: LMF Q on
    { R::led, -1, -1, "MAAG_K/maag_k_green_led.png", 0, 725, 111 },  // lamp 10: Air In
    { R::led, -1, -1, "MAAG_K/maag_k_red_led.png", 0, 826, 44 },     // lamp 11
    { R::led, -1, -1, "MAAG_K/maag_k_green_led.png", 0, 871, 70 },   // lamp 12: Soft Limit
    { R::led, -1, -1, "MAAG_K/maag_k_green_led.png", 0, 871, 121 },  // lamp 13: Engage
};

// Which switch drives which lamp, and whether the lamp is lit while the switch is on or off.
struct LampRule
{
    int lamp;
    int control;
    bool litWhenOn;
};

const LampRule lampRules[] = {
    { 3, 8, false }, { 4, 8, true },      // FB FF
    { 5, 9, true },                       // K Comp In
    { 7, 12, true },                      // LMF In
    { 8, 14, false }, { 9, 14, true },    // LMF Q
    { 10, 16, true },                     // Air In
    { 12, 19, true },                     // Soft Limit
    { 13, 20, true },                     // Engage
};

constexpr int switches[] = { 8, 9, 12, 14, 16, 19, 20 };
constexpr int linkKnobs[] = { 0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 13, 15, 17, 18 };

constexpr uint32_t redColour = 0xFFFF0015u;
constexpr uint32_t greenColour = 0xFF0FFA4Eu;
constexpr uint32_t lightBlueColour = 0xFF9FEEFAu;

FillLEDDesc roundLamp (uint32_t colour)
{
    FillLEDDesc d;
    d.shape = 1;
    d.width = 6;
    d.height = 6;
    d.colour = colour;
    return d;
}

// Meter lamp positions by meter index.
const juce::Point<int> meterLampPositions[MAAG_K::numMeterLamps] = { { 50, 105 }, { 50, 70 }, { 468, 91 }, { 829, 46 }, { 200, 70 } };

// The order in which the meter lamps are added and updated, by meter index.
constexpr int meterLampOrder[] = { 0, 1, 4, 2, 3 };
}

MAAG_K::MAAG_K (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "MAAG_K/maag_k_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows),
      red (roundLamp (redColour)),
      green (roundLamp (greenColour)),
      lightBlue (roundLamp (lightBlueColour)),
      meterLamps { FillLEDIndicator (0, &green), FillLEDIndicator (1, &red), FillLEDIndicator (2, &lightBlue),
                   FillLEDIndicator (3, &red), FillLEDIndicator (4, &lightBlue) }
{
    sheet.addTo (*this);
    for (int i : meterLampOrder)
        addAndMakeVisible (meterLamps[(size_t) i]);
    // Fully lit until the unit first reports.
    for (auto& lamp : meterLamps)
        lamp.setAlphaByte (255);
    for (int control : switches)
        switchFor (control).addListener (this);
    showLamps (nullptr);
}

MAAG_K::~MAAG_K()
{
    for (int control : switches)
        switchFor (control).removeListener (this);
}

juce::Button& MAAG_K::switchFor (int control) const
{
    return sheet.get<juce::Button> ((size_t) sheet.widgetForControl (control));
}

// Sets the lamps of the changed switch, or of every switch when none is given.
void MAAG_K::showLamps (const juce::Button* changed)
{
    for (const auto& rule : lampRules)
    {
        auto& button = switchFor (rule.control);
        if (changed == nullptr || changed == &button)
            sheet.get<LED> ((size_t) (firstLamp + rule.lamp)).setState (button.getToggleState() == rule.litWhenOn);
    }
}

void MAAG_K::buttonClicked (juce::Button* button)
{
    if (button != nullptr)
        showLamps (button);
    EquipComp::buttonClicked (button);
}

void MAAG_K::resized()
{
    sheet.place();
    for (size_t i = 0; i < meterLamps.size(); ++i)
    {
        auto& lamp = meterLamps[i];
        lamp.setBounds (lamp.bounds.withPosition (meterLampPositions[i]));
    }
}

void MAAG_K::updateMeters()
{
    for (int i : meterLampOrder)
    {
        auto& lamp = meterLamps[(size_t) i];
        lamp.setReading (meterReading (lamp.getMeterIndex()));
    }
}

std::vector<juce::Slider*> MAAG_K::getLinkSliders()
{
    std::vector<juce::Slider*> list;
    for (int control : linkKnobs)
        list.push_back (&sheet.get<juce::Slider> ((size_t) sheet.widgetForControl (control)));
    return list;
}

std::vector<juce::Button*> MAAG_K::getLinkButtons()
{
    std::vector<juce::Button*> list;
    for (int control : switches)
        list.push_back (&switchFor (control));
    return list;
}
