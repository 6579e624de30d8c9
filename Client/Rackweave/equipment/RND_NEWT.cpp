#include "RND_NEWT.h"

#include "Indicator.h"
#include "MeterRules.h"
#include "PanelImages.h"

namespace
{
using R = PanelSheetRow;

// Widget numbers of the controls the constructor treats on their own.
constexpr size_t phase = 1;
constexpr size_t upperMeter = 19;
constexpr size_t lowerMeter = 20;

// Creation order.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderDiscrete, 0, -1, "RND_NEWT/knob_mic_4f.png", 4, 44, 52 },   // Mic Gain
    { R::switchCustom, 1, -1, "RND_NEWT/button_yellow_2f.png", 0, 104, 69 },   // Phase
    { R::sliderContinuous, 2, -1, "RND_NEWT/knob_white_90f.png", 90, 130, 57 },   // Trim
    { R::switchCustom, 3, -1, "RND_NEWT/button_green_2f.png", 0, 178, 69 },   // HPF
    { R::sliderContinuous, 4, -1, "RND_NEWT/knob_black_90f.png", 90, 205, 58 },   // HPF Freq
    { R::switchCustom, 5, -1, "RND_NEWT/button_green_2f.png", 0, 266, 69 },   // EQ In
    { R::sliderContinuous, 6, -1, "RND_NEWT/knob_red_90f.png", 90, 292, 58 },   // LF Gain
    { R::switchCustom, 7, -1, "RND_NEWT/button_white_2f.png", 0, 347, 73 },   // LF Freq
    { R::sliderContinuous, 8, -1, "RND_NEWT/knob_black_90f.png", 90, 373, 58 },   // Mid Freq
    { R::sliderContinuous, 9, -1, "RND_NEWT/knob_red_90f.png", 90, 436, 59 },   // Mid Gain
    { R::switchCustom, 10, -1, "RND_NEWT/button_white_2f.png", 0, 492, 73 },   // HF Freq
    { R::sliderContinuous, 11, -1, "RND_NEWT/knob_red_90f.png", 90, 514, 59 },   // HF Gain
    { R::switchCustom, 12, -1, "RND_NEWT/button_green_2f.png", 0, 578, 72 },   // Comp In
    { R::sliderContinuous, 13, -1, "RND_NEWT/knob_black_90f.png", 90, 609, 59 },   // Threshold
    { R::sliderContinuous, 14, -1, "RND_NEWT/knob_white_90f.png", 90, 668, 58 },   // Release
    { R::sliderContinuous, 15, -1, "RND_NEWT/knob_red_90f.png", 90, 729, 59 },   // Gain
    { R::switchCustom, 16, -1, "RND_NEWT/button_white_2f.png", 0, 779, 77 },   // Pre EQ
    { R::switchDiscrete, 17, -1, "RND_NEWT/button_silk_3f.png", 3, 825, 39 },   // Silk
    { R::sliderContinuous, 18, -1, "RND_NEWT/knob_white_90f.png", 90, 875, 24 },   // Texture
    { R::indicator, -1, 0, "RND_NEWT/meter_top_9f.png", 9, 809, 100 },   // Upper meter
    { R::indicator, -1, 1, "RND_NEWT/meter_bottom_9f.png", 9, 809, 128 },   // Lower meter
};

// Silk goes in before Pre EQ.
const std::vector<int> addOrder = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 16, 18, 19, 20 };

// The controls a dual slot pairs with the other unit's, position by position.
const int linkedSliders[] = { 0, 2, 4, 6, 8, 9, 11, 13, 14, 15, 18, 17 };
const int linkedButtons[] = { 3, 5, 7, 10, 12, 16 };
}

RND_NEWT::RND_NEWT (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "RND_NEWT/newton_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    const auto halves = PanelImages::cutTwoState (PanelImages::load ("RND_NEWT/button_red_2f.png"));
    log ("normal: " + juce::String (halves.off.isValid() ? halves.off.getWidth() : 0)
         + ", down: " + juce::String (halves.on.isValid() ? halves.on.getWidth() : 0));
    const auto none = juce::Colours::transparentBlack;
    redButton.setImages (true, false, true, halves.off, 1.0f, none, juce::Image(), 1.0f, none, halves.on, 1.0f, none, 0.0f);
    redButton.setClickingTogglesState (true);

    addAndMakeVisible (redButton);
    // Phase cannot be clicked here, but keeps showing what its parameter holds.
    sheet.addTo (*this, addOrder);
    sheet.component (phase).setEnabled (false);
}

RND_NEWT::~RND_NEWT() = default;

void RND_NEWT::resized()
{
    sheet.place();
    redButton.setBounds (2, 54, 28, 56);
}

void RND_NEWT::updateMeters()
{
    for (size_t w : { upperMeter, lowerMeter })
    {
        auto& meter = sheet.get<Indicator> (w);
        meter.setLevel (MeterRules::segmentMask (meterReading (meter.getMeterIndex()), meter.getNumFrames()));
    }
}

std::vector<juce::Slider*> RND_NEWT::getLinkSliders()
{
    std::vector<juce::Slider*> list;
    for (int control : linkedSliders)
        list.push_back (&sheet.get<juce::Slider> ((size_t) sheet.widgetForControl (control)));
    return list;
}

std::vector<juce::Button*> RND_NEWT::getLinkButtons()
{
    std::vector<juce::Button*> list;
    for (int control : linkedButtons)
        list.push_back (&sheet.get<juce::Button> ((size_t) sheet.widgetForControl (control)));
    return list;
}
