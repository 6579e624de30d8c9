/*
 * Builds the panel from a table of rows and keeps one lamp in step with one switch. PanelSheet
 * creates and places the widgets; the constructor adds them, draws the meters once and sets the
 * lamp. After that buttonClicked moves the lamp and updateMeters redraws the meters, both meter
 * draws going through segmentLevel.
 */
#include "OVER_3706.h"

#include "LED.h"
#include "MeterReading.h"

namespace
{
using R = PanelSheetRow;

// Creation order, which is also the order they are added in.
const std::vector<PanelSheetRow> sheetRows = {
    { R::switchCustom, 0, -1, "OVER_3706/button_2f.png", 0, 115, 105 },   // Engage
    { R::switchCustom, 1, -1, "OVER_3706/button_2f.png", 0, 152, 105 },   // Non Linear
    { R::sliderContinuous, 2, -1, "OVER_3706/over_knob_large_90f.png", 90, 218, 43 },   // Input
    { R::sliderContinuous, 3, -1, "OVER_3706/over_knob_large_90f.png", 90, 330, 43 },   // Output
    { R::sliderContinuous, 4, -1, "OVER_3706/over_knob_large_90f.png", 90, 443, 43 },   // Blend
    { R::sliderContinuous, 5, -1, "OVER_3706/over_knob_small_90f.png", 90, 554, 18 },   // Attack
    { R::sliderContinuous, 6, -1, "OVER_3706/over_knob_small_90f.png", 90, 554, 99 },   // Release
    { R::sliderDiscrete, 7, -1, "OVER_3706/over_knob_large_5f.png", 5, 641, 43 },   // Ratio
    { R::led, -1, -1, "OVER_3706/engage_led_2f.png", 2, 128, 79 },   // mirrors "Engage"
    { R::indicator, -1, 0, "OVER_3706/over_meter_9f.png", 9, 746, 60 },
    { R::indicator, -1, 1, "OVER_3706/over_meter_9f.png", 9, 746, 75 },
};

constexpr int engage = 0;
// A widget number, the lamp's place in sheetRows, whereas engage is a control index. The lamp has
// no control (-1), so it is fetched by row.
constexpr size_t engageLamp = 8;
constexpr int meterFrames = 9;

// The low eight bits of a reading: the highest lit one shows.
float segmentLevel (float reading)
{
    // Bits 8 and up are dropped before the lookup, so a mask of 0x1ff counts as 0xff.
    return MeterReading::levelFromMask (MeterReading::toMask (reading) & 0xff, meterFrames);
}
}

OVER_3706::OVER_3706 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "OVER_3706/over_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    sheet.showReadings ([this] (int i) { return segmentLevel (meterLevel (i)); });
    engageSwitch().addListener (this);
    // Adding a listener reports nothing about the current state, so the lamp is set once by hand.
    sheet.get<LED> (engageLamp).setState (engageSwitch().getToggleState());
}

OVER_3706::~OVER_3706()
{
    // The switch still exists here, since sheet is destroyed after this body.
    engageSwitch().removeListener (this);
}

juce::Button& OVER_3706::engageSwitch() const
{
    return sheet.get<juce::Button> ((size_t) sheet.widgetForControl (engage));
}

void OVER_3706::buttonClicked (juce::Button* button)
{
    if (button == &engageSwitch())
        sheet.get<LED> (engageLamp).setState (button->getToggleState());
    // The base class gets every click, the engage switch's included.
    EquipComp::buttonClicked (button);
}

void OVER_3706::resized()
{
    sheet.place();
}

void OVER_3706::updateMeters()
{
    sheet.showReadings ([this] (int i) { return segmentLevel (meterLevel (i)); });
}
