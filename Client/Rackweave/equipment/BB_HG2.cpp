/*
 * Builds a saturation panel with two segment bars and one selector shown only as a button. The
 * selector's knob stays in the sheet, bound to its control, while the step button on the panel
 * drives it. A click steps the knob before the base class is told of it. The bars are filled from
 * meter masks, once in the constructor and again on each update.
 */
#include "BB_HG2.h"

#include "SliderCustom.h"

namespace
{
using R = PanelSheetRow;
const char* const button = "BB_HG2/hg2_button_2f.png";
const char* const freqKnob = "BB_HG2/hg2_knob1_3f.png";
const char* const driveKnob = "BB_HG2/hg2_knob3_90f.png";

// Creation order. Meter Select (widget 5) is bound but never added or placed.
const std::vector<PanelSheetRow> sheetRows = {
    // kind                control meter picture                     frames x    y
    { R::switchCustom,     0,      -1,   button,                     0,     56,  141 },   // Saturation In/Out
    { R::sliderDiscrete,   1,      -1,   freqKnob,                   3,     56,  20 },    // Saturation Freq
    { R::sliderContinuous, 2,      -1,   "BB_HG2/hg2_knob2_90f.png", 90,    110, 87 },    // Saturation
    { R::switchCustom,     3,      -1,   button,                     0,     204, 141 },   // Alt Tube
    { R::sliderContinuous, 4,      -1,   driveKnob,                  90,    208, 27 },    // Pentode
    { R::sliderDiscrete,   5,      -1,   freqKnob,                   3,     0,   0, 0, 0, false },   // Meter Select
    { R::sliderContinuous, 6,      -1,   driveKnob,                  90,    609, 27 },    // Triode
    { R::switchCustom,     7,      -1,   button,                     0,     634, 141 },   // Air
    { R::sliderContinuous, 8,      -1,   "BB_HG2/hg2_knob4_90f.png", 90,    695, 113 },   // Trim
    { R::sliderContinuous, 9,      -1,   driveKnob,                  90,    756, 27 },    // Output
    { R::switchCustom,     10,     -1,   button,                     0,     778, 141 },   // Bypass
};

constexpr int segments = 30;

// Thirty plain segments down each bar: the top one shows bit 29, the bottom bit 0.
FillBitMapDesc barLayoutDesc()
{
    FillBitMapDesc d;
    d.count = segments;
    d.shape = 0;
    d.width = 13;
    d.height = 3;
    d.x = 2;
    d.y = 1;
    // Thirty steps of 4 make 120, the height of both bar rectangles below; changing the count or
    // the spacing means changing those too.
    d.spacing = 4.0f;
    d.horizontal = false;
    d.reversed = false;
    d.offColour = 0xC0555555u;
    // One colour per segment, so the list grows with the count.
    d.onColours.assign (segments, 0xFF3F97F0u);
    return d;
}

const juce::Rectangle<int> leftBarBounds { 432, 16, 13, 120 };
const juce::Rectangle<int> rightBarBounds { 453, 16, 13, 120 };
}

BB_HG2::BB_HG2 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "BB_HG2/hg2_bg.png"),
      barLayout (barLayoutDesc()),
      sheet (s.getParameterStore(), params, sheetRows),
      meterSelect ("Meter Select"),
      leftBar (0, &barLayout),
      rightBar (1, &barLayout)
{
    meterSelect.setPicture ("BB_HG2/hg2_push_button_2f.png");
    auto& knob = sheet.get<SliderCustom> (meterSelectKnob);
    // The knob's frame count, 3 in its row, serves as the number of positions to step through.
    meterSelect.drive (knob, knob.getNumFrames());
    // Widget 5 is missing from both lists, and the button goes in between 4 and 6 instead.
    sheet.addTo (*this, { 0, 1, 2, 3, 4 });
    addAndMakeVisible (meterSelect);
    sheet.addTo (*this, { 6, 7, 8, 9, 10 });
    addAndMakeVisible (leftBar);
    addAndMakeVisible (rightBar);
    // Opens showing the unit's present state.
    showReadings();
    meterSelect.addListener (this);
}

BB_HG2::~BB_HG2()
{
    meterSelect.removeListener (this);
}

void BB_HG2::resized()
{
    sheet.place();
    // Placed by hand because the button is not one of the sheet's widgets; the same goes for the
    // two bars.
    meterSelect.setTopLeftPosition (432, 141);
    leftBar.setBounds (leftBarBounds);
    rightBar.setBounds (rightBarBounds);
}

void BB_HG2::showReadings()
{
    for (auto* bar : { &leftBar, &rightBar })
        bar->setBits (meterMask (bar->getMeterIndex()));
}

void BB_HG2::updateMeters()
{
    showReadings();
}

// Inside this method the parameter hides the picture path of the same name at the top.
void BB_HG2::buttonClicked (juce::Button* button)
{
    if (button == &meterSelect)
        meterSelect.step();
    EquipComp::buttonClicked (button);
}
