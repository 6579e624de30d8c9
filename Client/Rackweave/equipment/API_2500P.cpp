/*
 * Builds a compressor panel from a table of widget rows and adds six push buttons that advance
 * some of its selectors. The constructor adds the sheet's widgets first, because each step button
 * is then inserted relative to the selector it drives. A click is matched against the step table,
 * moves that selector and then goes on to the base class. Resizing places only the sheet, since
 * the step buttons get their bounds once, at construction.
 */
#include "API_2500P.h"

#include "MeterRules.h"
#include "PanelImages.h"
#include <iterator>

namespace
{
using R = PanelSheetRow;

// Creation order; the step buttons are created and added among them, each
// just before the selector it steps.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "API_2500P/knob_90f_gray.png", 90, 12, 27 },   // Threshold
    { R::sliderDiscrete, 1, -1, "API_2500P/knob_7f.png", 7, 58, 92 },   // Attack
    { R::sliderDiscrete, 2, -1, "API_2500P/knob_7f.png", 7, 139, 92 },   // Ratio
    { R::sliderDiscrete, 3, -1, "API_2500P/knob_7f.png", 7, 224, 92 },   // Release
    { R::sliderContinuous, 4, -1, "API_2500P/knob_90f_gray.png", 90, 284, 27 },   // Variable
    { R::sliderDiscrete, 5, -1, "API_2500P/3state_red_yellow_green.png", 3, 356, 60 },   // Knee
    { R::sliderDiscrete, 6, -1, "API_2500P/3state_red_yellow_green.png", 3, 394, 60 },   // Thrust
    { R::sliderDiscrete, 7, -1, "API_2500P/2state_yellow_green.png", 2, 433, 74 },   // Type
    { R::sliderDiscrete, 8, -1, "API_2500P/knob_7f.png", 7, 481, 92 },   // Link
    { R::sliderDiscrete, 9, -1, "API_2500P/4state_green.png", 4, 520, 45 },   // Shape
    { R::switchDiscrete, 10, -1, "API_2500P/btn_red.png", 2, 584, 57 },   // Gain Type
    { R::sliderContinuous, 11, -1, "API_2500P/knob_90f_red.png", 90, 563, 104 },   // Gain
    { R::switchDiscrete, 12, -1, "API_2500P/btn_green.png", 2, 665, 14 },   // In
    { R::sliderDiscrete, 13, -1, "API_2500P/3state_green.png", 3, 645, 57 },   // Blend
    { R::sliderContinuous, 14, -1, "API_2500P/knob_90f_blue.png", 90, 645, 104 },   // Mix
    { R::sliderDiscrete, 15, -1, "API_2500P/3state_red_yellow_green.png", 3, 833, 60 },   // Meter Select
    { R::indicator, -1, 0, "API_2500P/meter_90f.png", 90, 723, 13 },   // Meter 1 (upper)
    { R::indicator, -1, 1, "API_2500P/meter_90f.png", 90, 723, 103 },   // Meter 2 (lower)
};

struct Step
{
    int selector;    // control index of the selector the button steps
    // Matches the frame count in the selector's sheet row; values run from 0 to positions - 1.
    int positions;
    int x, y;        // where the button sits
};

// Row n belongs to stepButtons[n], so the order sets what getStepButton() returns, and the row
// count must not exceed the six buttons in the header.
const Step steps[] = {
    { 5, 3, 362, 116 },   // Knee
    { 6, 3, 399, 116 },   // Thrust
    { 7, 2, 436, 116 },   // Type
    { 9, 4, 479, 43 },    // Shape
    { 13, 3, 665, 60 },   // Blend
    { 15, 3, 836, 116 },  // Meter Select
};
}

API_2500P::API_2500P (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "API_2500P/api_2500p_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    sheet.addTo (*this);
    const auto picture = PanelImages::load ("API_2500P/btn_base.png");
    const int w = picture.isValid() ? picture.getWidth() : 0;
    const int h = picture.isValid() ? picture.getHeight() : 0;
    // The picture stacks two frames: the upper half is the released look, the lower half the
    // pressed one.
    const auto normal = picture.isValid() ? picture.getClippedImage ({ 0, 0, w, h / 2 }) : juce::Image();
    const auto down = picture.isValid() ? picture.getClippedImage ({ 0, h / 2, w, h / 2 }) : juce::Image();
    for (size_t n = 0; n < std::size (steps); ++n)
    {
        auto& button = stepButtons[n];
        // Each goes in just before the selector it steps, where it was created.
        auto& selector = sheet.component ((size_t) sheet.widgetForControl (steps[n].selector));
        // The index is looked up afresh for each button because earlier insertions shift later
        // children. Taking the selector's own index puts the button directly beneath it.
        addAndMakeVisible (button, getIndexOfChildComponent (&selector));
        button.setImages (normal.isValid(), false, true, normal, 1.0f, juce::Colours::transparentBlack, juce::Image(),
                          1.0f, juce::Colours::transparentBlack, down, 1.0f, juce::Colours::transparentBlack, 0.0f);
        button.setBounds (steps[n].x, steps[n].y, w, h / 2);
    }
    for (auto& button : stepButtons)
        button.addListener (this);
}

API_2500P::~API_2500P()
{
    for (auto& button : stepButtons)
        button.removeListener (this);
}

void API_2500P::resized()
{
    sheet.place();
}

void API_2500P::updateMeters()
{
    sheet.showReadings ([this] (int i) { return MeterRules::level (meterReading (i)); });
}

void API_2500P::buttonClicked (juce::Button* button)
{
    for (size_t n = 0; n < std::size (steps); ++n)
    {
        if (button != &stepButtons[n])
            continue;
        auto& selector = sheet.get<juce::Slider> ((size_t) sheet.widgetForControl (steps[n].selector));
        // Wraps after the last position: Shape has 4, so last is 3, and clicks go from 2 to 3,
        // then from 3 to 0. The synchronous notification lets the selector's listeners run before
        // the base class sees the click.
        const double last = steps[n].positions - 1;
        selector.setValue (selector.getValue() == last ? 0.0 : selector.getValue() + 1.0, juce::sendNotificationSync);
    }
    // Reached for unmatched buttons too, so the base class gets their clicks as well.
    EquipComp::buttonClicked (button);
}
