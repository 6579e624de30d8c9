#include "EL_DIST.h"

#include "Indicator.h"
#include "MeterReading.h"
#include "SliderCustom.h"

namespace
{
using R = PanelSheetRow;
const char* const knob = "EL_DIST/dist_knob_90f.png";
const char* const switchStack = "EL_DIST/dist_switch_stack.png";
const char* const redLed = "EL_DIST/dist_red_led_stack.png";

// Creation order, which is also the order they are added in (after the step buttons).
const std::vector<PanelSheetRow> sheetRows = {
    // kind                control meter picture                            frames x    y
    { R::sliderDiscrete,   0,      -1,   "EL_DIST/dist_ratio_stack.png",    8,     95,  94 },   // Ratio
    { R::sliderDiscrete,   1,      -1,   "EL_DIST/dist_detector_stack.png", 8,     364, 20 },   // Detector
    { R::sliderDiscrete,   2,      -1,   "EL_DIST/dist_audio_stack.png",    6,     412, 21 },   // Audio
    { R::sliderContinuous, 3,      -1,   knob,                              90,    437, 20 },   // Input
    { R::switchCustom,     4,      -1,   switchStack,                       0,     529, 72 },   // Link
    { R::sliderContinuous, 5,      -1,   knob,                              90,    540, 20 },   // Attack
    { R::switchCustom,     6,      -1,   switchStack,                       0,     633, 72 },   // British Mode
    { R::sliderContinuous, 7,      -1,   knob,                              90,    645, 20 },   // Release
    { R::sliderContinuous, 8,      -1,   knob,                              90,    745, 20 },   // Output
    { R::indicator,        -1,     0,    "EL_DIST/dist_meter_stack.png",    17,    71,  20 },
    { R::indicator,        -1,     1,    "EL_DIST/dist_yellow_led_stack.png", 2,   279, 59 },
    { R::indicator,        -1,     2,    redLed,                            2,     279, 42 },
    // These two follow their switches, not the readings at their meter indices.
    { R::indicator,        4,      6,    redLed,                            2,     520, 42 },   // Link
    { R::indicator,        6,      7,    redLed,                            2,     624, 42 },   // British Mode
};

const char* const stepPicture = "EL_DIST/dist_push_button_stack.png";
}

EL_DIST::EL_DIST (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "EL_DIST/dist_bg.png"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    // The step buttons keep the places they get here; resized leaves them be.
    const juce::Point<int> places[] = { { 286, 77 }, { 340, 76 }, { 388, 76 } };
    for (int i = 0; i < 3; ++i)
    {
        auto& button = getStepButton (i);
        auto& display = sheet.get<SliderCustom> ((size_t) i);
        button.setPicture (stepPicture);
        button.setTopLeftPosition (places[i]);
        button.drive (display, display.getNumFrames());
    }

    // The step buttons lie beneath the displays, which let clicks through to them.
    for (int i = 0; i < 3; ++i)
        addAndMakeVisible (getStepButton (i));
    sheet.addTo (*this);
    for (int i = 0; i < 3; ++i)
        getStepButton (i).addListener (this);
    for (int w : { ratioDisplay, detectorDisplay, audioDisplay })
        sheet.component ((size_t) w).setInterceptsMouseClicks (false, false);
    showReadings();
}

EL_DIST::~EL_DIST()
{
    for (int i = 0; i < 3; ++i)
        getStepButton (i).removeListener (this);
}

void EL_DIST::resized()
{
    sheet.place();
}

void EL_DIST::showReadings()
{
    // The level meter shows the highest lit of bits 0 to 15; each status lamp bit 0.
    for (int w : { levelMeter, yellowLamp, redLamp })
    {
        const auto& widget = sheet.widget ((size_t) w);
        sheet.get<Indicator> ((size_t) w).setLevel (MeterReading::levelFromMask (meterMask (widget.row.meter), widget.row.frames));
    }
}

void EL_DIST::updateMeters()
{
    showReadings();
}

void EL_DIST::buttonClicked (juce::Button* button)
{
    for (int i = 0; i < 3; ++i)
        if (button == &getStepButton (i))
            getStepButton (i).step();
    EquipComp::buttonClicked (button);
}

std::vector<juce::Slider*> EL_DIST::getLinkSliders()
{
    std::vector<juce::Slider*> sliders;
    for (int control : { 0, 1, 2, 3, 5, 7, 8 })
        sliders.push_back (&sheet.get<juce::Slider> ((size_t) control));
    return sliders;
}

std::vector<juce::Button*> EL_DIST::getLinkButtons()
{
    return { &sheet.get<juce::Button> (4), &sheet.get<juce::Button> (6) };
}
