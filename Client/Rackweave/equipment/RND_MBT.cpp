#include "RND_MBT.h"

#include "Indicator.h"
#include "LED.h"
#include "MeterRules.h"

namespace
{
using R = PanelSheetRow;

// Widget numbers of the indicators: 26 controls (Ratio In has two) come first.
constexpr size_t colourLamp1 = 26;
constexpr size_t greenLamp = 28;
constexpr size_t redLamp = 29;
constexpr size_t lightBar1 = 30;
constexpr size_t lightBar2 = 31;

// Creation order.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "RND_MBT/knob_red_large_90f.png", 90, 19, 180 },   // Input Trim
    { R::sliderContinuous, 1, -1, "RND_MBT/knob_small_navy_90f.png", 90, 80, 100 },   // HPF Freq
    { R::switchCustom, 2, -1, "RND_MBT/button_green_2f.png", 0, 93, 190 },   // HPF In
    { R::sliderContinuous, 3, -1, "RND_MBT/knob_small_navy_90f.png", 90, 157, 100 },   // LF Freq
    { R::sliderContinuous, 4, -1, "RND_MBT/knob_small_red_90f.png", 90, 158, 183 },   // LF Freq Gain
    { R::switchCustom, 5, -1, "RND_MBT/button_green_2f.png", 0, 213, 190 },   // EQ In
    { R::sliderContinuous, 6, -1, "RND_MBT/knob_small_navy_90f.png", 90, 245, 100 },   // HF Freq
    { R::sliderContinuous, 7, -1, "RND_MBT/knob_small_red_90f.png", 90, 246, 183 },   // HF Freq Gain
    { R::sliderContinuous, 8, -1, "RND_MBT/knob_small_navy_90f.png", 90, 318, 183 },   // Threshold
    { R::sliderContinuous, 9, -1, "RND_MBT/knob_small_navy_90f.png", 90, 339, 100 },   // SC HPF
    { R::switchCustom, 10, -1, "RND_MBT/button_green_2f.png", 0, 370, 190 },   // Comp In
    { R::sliderContinuous, 11, -1, "RND_MBT/knob_small_white_90f.png", 90, 400, 183 },   // Release
    { R::switchCustom, 12, -1, "RND_MBT/button_white_2f.png", 0, 454, 195 },   // Ratio In
    { R::switchCustom, 12, -1, "RND_MBT/LO_HI_2f.png", 0, 456, 185 },   // Ratio In
    { R::sliderContinuous, 13, -1, "RND_MBT/knob_small_white_90f.png", 90, 459, 100 },   // Blend
    { R::sliderContinuous, 14, -1, "RND_MBT/knob_small_red_90f.png", 90, 479, 183 },   // Color Gain
    { R::switchCustom, 15, -1, "RND_MBT/button_green_2f.png", 0, 547, 190 },   // Width In
    { R::sliderContinuous, 16, -1, "RND_MBT/knob_small_navy_90f.png", 90, 566, 100 },   // Width HPF
    { R::sliderContinuous, 17, -1, "RND_MBT/knob_small_navy_90f.png", 90, 586, 184 },   // Width
    { R::switchCustom, 18, -1, "RND_MBT/button_blue_2f.png", 0, 659, 190 },   // Silk In
    { R::sliderContinuous, 19, -1, "RND_MBT/knob_small_navy_90f.png", 90, 653, 100 },   // Blue
    { R::sliderContinuous, 20, -1, "RND_MBT/knob_small_white_90f.png", 90, 699, 183 },   // Harmonica
    { R::sliderContinuous, 21, -1, "RND_MBT/knob_small_red_90f.png", 90, 742, 100 },   // Red
    { R::switchCustom, 22, -1, "RND_MBT/button_yellow_2f.png", 0, 758, 190 },   // Zener Drive
    { R::sliderContinuous, 23, -1, "RND_MBT/knob_red_large_90f.png", 90, 811, 180 },   // Output Trim
    { R::switchCustom, 24, -1, "RND_MBT/button_red_2f.png", 0, 825, 108 },   // Bypass
    { R::indicator, -1, 0, "RND_MBT/light_green_red_3f.png", 3, 13, 108 },   // Lamp 1
    { R::indicator, -1, 1, "RND_MBT/light_green_red_3f.png", 3, 60, 108 },   // Lamp 2
    { R::led, -1, 2, "RND_MBT/light_green_2f.png", 0, 408, 110 },   // green lamp, opacity from reading 2
    { R::led, -1, 3, "RND_MBT/light_red_2f.png", 0, 708, 110 },   // red lamp, opacity from reading 3
    { R::indicator, -1, 4, "RND_MBT/meter_lights_90f.png", 17, 880, 94 },   // Light bar 1, 17 of the strip's frames
    { R::indicator, -1, 5, "RND_MBT/meter_lights_90f.png", 17, 915, 93 },   // Light bar 2
};

// Bypass goes in last, above the indicators.
const std::vector<int> addOrder = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30, 31, 25 };
}

RND_MBT::RND_MBT (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "RND_MBT/rnd_mbt_interface_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this, addOrder);
    for (size_t w : { greenLamp, redLamp })
    {
        sheet.get<LED> (w).setState (true);
        sheet.get<LED> (w).setAlpha (0.4f);
    }
    showLightBars();
}

RND_MBT::~RND_MBT() = default;

void RND_MBT::resized()
{
    sheet.place();
}

void RND_MBT::showLightBars()
{
    for (size_t w : { lightBar1, lightBar2 })
    {
        auto& bar = sheet.get<Indicator> (w);
        bar.setLevel (MeterRules::segmentMask (meterReading (bar.getMeterIndex()), bar.getNumFrames()));
    }
}

void RND_MBT::updateMeters()
{
    // Red wins over green; Lamp 2 needs a red byte above the threshold, Lamp 1 only reaching it.
    const bool redInclusive[] = { true, false };
    for (size_t n = 0; n < 2; ++n)
    {
        auto& lamp = sheet.get<Indicator> (colourLamp1 + n);
        const int frame = MeterRules::colourLamp (meterReading (lamp.getMeterIndex()), redThreshold, redInclusive[n],
                                                  greenThreshold, lamp.getNumFrames());
        lamp.setLevel (MeterRules::levelOfFrame (frame, lamp.getNumFrames()));
    }
    const auto readingOf = [this] (size_t w) { return meterReading (sheet.widget (w).row.meter); };
    sheet.get<LED> (greenLamp).setAlpha (MeterRules::opacity (readingOf (greenLamp), 0.4f, 0.4f, 1.0f));
    sheet.get<LED> (redLamp).setAlpha (MeterRules::opacity (readingOf (redLamp), 0.0f, 0.2f, 1.0f));
    showLightBars();
}
