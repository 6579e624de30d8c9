#include "RND_OPFET.h"

#include "Indicator.h"
#include "LED.h"
#include "MeterRules.h"
#include <iterator>

namespace
{
using R = PanelSheetRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "RND_OPFET/knob_red_90f.png", 90, 23, 110 },   // Input Gain
    { R::sliderContinuous, 1, -1, "RND_OPFET/knob_white_90f.png", 90, 97, 24 },   // FET Attack
    { R::switchCustom, 2, -1, "RND_OPFET/button_green_2f.png", 0, 108, 124 },   // FET In
    { R::sliderContinuous, 3, -1, "RND_OPFET/knob_blue_90f.png", 90, 141, 110 },   // FET Threshold
    { R::switchCustom, 4, -1, "RND_OPFET/button_green_2f.png", 0, 201, 124 },   // FET SC HPF
    { R::sliderContinuous, 5, -1, "RND_OPFET/knob_red_90f.png", 90, 236, 110 },   // FET Gain
    { R::sliderContinuous, 6, -1, "RND_OPFET/knob_white_90f.png", 90, 288, 23 },   // FET Release
    { R::switchCustom, 7, -1, "RND_OPFET/button_white_2f.png", 0, 284, 124 },   // FET Ratio
    { R::switchCustom, 8, -1, "RND_OPFET/button_yellow_2f.png", 0, 347, 38 },   // FET Grit
    { R::sliderContinuous, 9, -1, "RND_OPFET/knob_white_90f.png", 90, 338, 111 },   // FET Blend
    { R::switchCustom, 10, -1, "RND_OPFET/button_yellow_2f.png", 0, 404, 23 },   // X Over In
    { R::sliderContinuous, 11, -1, "RND_OPFET/knob_blue_90f.png", 90, 421, 110 },   // X Over Freq
    { R::switchCustom, 12, -1, "RND_OPFET/button_red_2f.png", 0, 460, 23 },   // Flip
    { R::sliderContinuous, 13, -1, "RND_OPFET/knob_white_90f.png", 90, 505, 24 },   // Opto Attack
    { R::switchCustom, 14, -1, "RND_OPFET/button_green_2f.png", 0, 516, 124 },   // Opto In
    { R::sliderContinuous, 15, -1, "RND_OPFET/knob_blue_90f.png", 90, 549, 110 },   // Opto Threshold
    { R::switchCustom, 16, -1, "RND_OPFET/button_green_2f.png", 0, 609, 124 },   // Opto SC HPF
    { R::sliderContinuous, 17, -1, "RND_OPFET/knob_red_90f.png", 90, 644, 110 },   // Opto Gain
    { R::sliderContinuous, 18, -1, "RND_OPFET/knob_white_90f.png", 90, 696, 23 },   // Opto Release
    { R::switchCustom, 19, -1, "RND_OPFET/button_white_2f.png", 0, 692, 124 },   // Opto Ratio
    { R::switchCustom, 20, -1, "RND_OPFET/button_yellow_2f.png", 0, 755, 38 },   // Opto Grit
    { R::sliderContinuous, 21, -1, "RND_OPFET/knob_white_90f.png", 90, 747, 110 },   // Opto Blend
    { R::sliderContinuous, 22, -1, "RND_OPFET/knob_red_90f.png", 90, 810, 110 },   // Output Gain
    { R::led, -1, -1, "RND_OPFET/light_green_2f.png", 0, 404, 67 },   // Routing lamp 1
    { R::led, -1, -1, "RND_OPFET/light_green_2f.png", 0, 404, 80 },   // Routing lamp 2
    { R::led, -1, -1, "RND_OPFET/light_green_2f.png", 0, 416, 67 },   // Routing lamp 3
    { R::led, -1, -1, "RND_OPFET/light_green_2f.png", 0, 416, 80 },   // Routing lamp 4
    { R::led, -1, -1, "RND_OPFET/light_green_2f.png", 0, 458, 67 },   // Routing lamp 5
    { R::led, -1, -1, "RND_OPFET/light_green_2f.png", 0, 458, 80 },   // Routing lamp 6
    { R::led, -1, -1, "RND_OPFET/light_green_2f.png", 0, 470, 67 },   // Routing lamp 7
    { R::led, -1, -1, "RND_OPFET/light_green_2f.png", 0, 470, 80 },   // Routing lamp 8
    { R::indicator, -1, 0, "RND_OPFET/meter_r_l_9f.png", 9, 146, 26 },   // FET meter
    { R::indicator, -1, 1, "RND_OPFET/meter_r_l_9f.png", 9, 554, 26 },   // Opto meter
    { R::indicator, -1, 2, "RND_OPFET/meter_l_r_9f.png", 9, 806, 26 },   // Output meter
    { R::indicator, -1, 3, "RND_OPFET/light_green_red_3f.png", 3, 32, 70 },   // Input lamp
};

// Control indices.
constexpr int fetScHpf = 4;
constexpr int fetGrit = 8;
constexpr int xOverIn = 10;
constexpr int flip = 12;
const int listenedTo[] = { xOverIn, flip, fetGrit };

// Widget numbers: the 23 controls come first, then the lamps and meters.
constexpr size_t firstRoutingLamp = 23;
constexpr size_t firstMeter = 31;
constexpr size_t inputLamp = 34;

// The X Over In and Flip states each routing lamp stands for, lamps 1 to 8.
struct Routing
{
    bool crossover, flipped;
};
const Routing routingLamps[] = { { false, false }, { false, true }, { true, false }, { true, true },
                                 { false, true },  { false, false }, { true, true }, { true, false } };

// The orders in which a dual slot pairs this panel's controls with its partner's.
const int linkedSliders[] = { 0, 1, 3, 5, 6, 9, 11, 13, 15, 17, 18, 21, 22 };
const int linkedButtons[] = { 2, 4, 7, 8, 10, 12, 14, 16, 19, 20 };
}

RND_OPFET::RND_OPFET (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "RND_OPFET/rnd_opfet_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    updateRoutingLamps();
    for (int index : listenedTo)
        control (index).addListener (this);
}

RND_OPFET::~RND_OPFET()
{
    for (int index : listenedTo)
        control (index).removeListener (this);
}

void RND_OPFET::resized()
{
    sheet.place();
}

juce::Button& RND_OPFET::control (int index) const
{
    return sheet.get<juce::Button> ((size_t) sheet.widgetForControl (index));
}

std::vector<juce::Slider*> RND_OPFET::getLinkSliders()
{
    std::vector<juce::Slider*> list;
    for (int index : linkedSliders)
        list.push_back (&sheet.get<juce::Slider> ((size_t) sheet.widgetForControl (index)));
    return list;
}

std::vector<juce::Button*> RND_OPFET::getLinkButtons()
{
    std::vector<juce::Button*> list;
    for (int index : linkedButtons)
        list.push_back (&control (index));
    return list;
}

void RND_OPFET::updateRoutingLamps()
{
    const bool crossover = control (xOverIn).getToggleState();
    const bool flipped = control (flip).getToggleState();
    for (size_t n = 0; n < std::size (routingLamps); ++n)
    {
        const auto& lamp = routingLamps[n];
        sheet.get<LED> (firstRoutingLamp + n).setState (lamp.crossover == crossover && lamp.flipped == flipped);
    }
}

void RND_OPFET::buttonClicked (juce::Button* button)
{
    if (button == &control (xOverIn) || button == &control (flip))
        updateRoutingLamps();
    if (button == &control (fetGrit))
        control (fetScHpf).setEnabled (! button->getToggleState());
    EquipComp::buttonClicked (button);
}

void RND_OPFET::updateMeters()
{
    for (size_t w = firstMeter; w < inputLamp; ++w)
    {
        auto& meter = sheet.get<Indicator> (w);
        meter.setLevel (MeterRules::segmentMask (meterReading (meter.getMeterIndex()), meter.getNumFrames()));
    }
    auto& lamp = sheet.get<Indicator> (inputLamp);
    const int frame = MeterRules::lampThreshold (meterReading (lamp.getMeterIndex()), lamp.getNumFrames());
    lamp.setLevel (MeterRules::levelOfFrame (frame, lamp.getNumFrames()));
}
