#include "PDL1.h"

#include "SliderTextBox.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Creation order; widget numbers are the control indices. The DB Right half
// sits where the DB Left half does, since only one of them shows.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "PDL1/pl_white_knob_90f.png", 90, 8, 46 },   // Pl Vol 1
    { R::sliderContinuous, 1, -1, "PDL1/pl_white_knob_90f.png", 90, 8, 106 },   // Pl Vol 2
    { R::sliderDiscrete, 2, -1, "PDL1/pl_white_light_2f.png", 2, 37, 204 },   // Pl Drive Enable lamp
    { R::switchCustom, 3, -1, "PDL1/pl_green_light_2f.png", 0, 50, 34 },   // Pl Knee
    { R::sliderContinuous, 4, -1, "PDL1/pl_white_knob_90f.png", 90, 64, 46 },   // Pl Attack
    { R::sliderContinuous, 5, -1, "PDL1/pl_white_knob_90f.png", 90, 64, 106 },   // Pl Tone
    { R::sliderContinuous, 6, -1, "PDL1/pl_white_knob_90f.png", 90, 121, 46 },   // Pl Release
    { R::sliderContinuous, 7, -1, "PDL1/pl_white_knob_90f.png", 90, 121, 106 },   // Pl Drive
    { R::switchCustom, 8, -1, "PDL1/pl_green_light_2f.png", 0, 164, 34 },   // Pl Limiter
    { R::sliderContinuous, 9, -1, "PDL1/pl_white_knob_90f.png", 90, 180, 46 },   // Pl Sustain
    { R::sliderContinuous, 10, -1, "PDL1/pl_white_knob_90f.png", 90, 179, 106 },   // Pl Swell
    { R::sliderDiscrete, 11, -1, "PDL1/pl_red_light_2f.png", 2, 189, 204 },   // Pl Bypass lamp
    { R::sliderContinuous, 12, -1, "PDL1/db_knob_90f.png", 90, 243, 57 },   // DB Left Vol 1
    { R::switchCustom, 13, -1, "PDL1/db_updown_switch_2f.png", 0, 260, 122 },   // DB Left Gain
    { R::sliderDiscrete, 14, -1, "PDL1/db_bluelight_2f.png", 2, 298, 214 },   // DB Left Engage 1 lamp
    { R::sliderContinuous, 15, -1, "PDL1/db_knob_90f.png", 90, 308, 57 },   // DB Left Drive 1
    { R::sliderContinuous, 16, -1, "PDL1/db_knob_90f.png", 90, 308, 117 },   // DB Left Tone 1
    { R::switchCustom, 17, -1, "PDL1/db_leftright_switch_2f.png", 0, 350, 107 },   // DB Left Select
    { R::sliderContinuous, 18, -1, "PDL1/db_knob_90f.png", 90, 370, 57 },   // DB Left Vol 2
    { R::sliderContinuous, 19, -1, "PDL1/db_knob_90f.png", 90, 370, 117 },   // DB Left Tone 2
    { R::switchCustom, 20, -1, "PDL1/db_updown_switch_2f.png", 0, 416, 105 },   // DB Left Pol
    { R::sliderContinuous, 21, -1, "PDL1/db_knob_90f.png", 90, 432, 57 },   // DB Left Drive 2
    { R::sliderContinuous, 22, -1, "PDL1/db_knob_90f.png", 90, 432, 117 },   // DB Left Clean
    { R::sliderDiscrete, 23, -1, "PDL1/db_greenlight_2f.png", 2, 412, 214 },   // DB Left Engage 2 lamp
    { R::sliderContinuous, 24, -1, "PDL1/db_knob_90f.png", 90, 243, 57 },   // DB Right Vol 1
    { R::switchCustom, 25, -1, "PDL1/db_updown_switch_2f.png", 0, 260, 122 },   // DB Right Gain
    { R::sliderDiscrete, 26, -1, "PDL1/db_bluelight_2f.png", 2, 298, 214 },   // DB Right Engage 1 lamp
    { R::sliderContinuous, 27, -1, "PDL1/db_knob_90f.png", 90, 308, 57 },   // DB Right Drive 1
    { R::sliderContinuous, 28, -1, "PDL1/db_knob_90f.png", 90, 308, 117 },   // DB Right Tone 1
    { R::switchCustom, 29, -1, "PDL1/db_leftright_switch_2f.png", 0, 350, 107 },   // DB Right Select
    { R::sliderContinuous, 30, -1, "PDL1/db_knob_90f.png", 90, 370, 57 },   // DB Right Vol 2
    { R::sliderContinuous, 31, -1, "PDL1/db_knob_90f.png", 90, 370, 117 },   // DB Right Tone 2
    { R::switchCustom, 32, -1, "PDL1/db_updown_switch_2f.png", 0, 416, 105 },   // DB Right Pol
    { R::sliderContinuous, 33, -1, "PDL1/db_knob_90f.png", 90, 432, 57 },   // DB Right Drive 2
    { R::sliderContinuous, 34, -1, "PDL1/db_knob_90f.png", 90, 432, 117 },   // DB Right Clean
    { R::sliderDiscrete, 35, -1, "PDL1/db_greenlight_2f.png", 2, 412, 214 },   // DB Right Engage 2 lamp
    { R::sliderContinuous, 36, -1, "PDL1/jul_knob_90f.png", 90, 502, 16 },   // Jul Rate
    { R::switchDiscrete, 37, -1, "PDL1/jul_3_switch_3f.png", 3, 512, 96 },   // Jul Div
    { R::sliderDiscrete, 38, -1, "PDL1/jul_light_2f.png", 2, 515, 230 },   // Jul Bypass lamp
    { R::switchDiscrete, 39, -1, "PDL1/jul_3_switch_3f.png", 3, 545, 96 },   // Jul Shape
    { R::sliderContinuous, 40, -1, "PDL1/jul_knob_90f.png", 90, 558, 16 },   // Jul Depth
    { R::sliderContinuous, 41, -1, "PDL1/jul_knob_90f.png", 90, 610, 16 },   // Jul Lag
    { R::sliderContinuous, 42, -1, "PDL1/jul_knob_90f.png", 90, 610, 90 },   // Jul DCV
    { R::sliderTextBox, 43, -1, "", 0, 615, 275, 35, 20 },   // Jul Tap
    { R::sliderContinuous, 44, -1, "PDL1/av_knob_large_90f.png", 90, 692, 29 },   // Av Time
    { R::sliderDiscrete, 45, -1, "PDL1/av_leftknob_6f.png", 6, 699, 113 },   // Av Exp
    { R::sliderDiscrete, 46, -1, "PDL1/av_greenlight_2f.png", 2, 717, 218 },   // Av Activate lamp
    { R::sliderContinuous, 47, -1, "PDL1/av_knob_large_90f.png", 90, 752, 29 },   // Av Repeats
    { R::sliderContinuous, 48, -1, "PDL1/av_knob_small_90f.png", 90, 765, 95 },   // Av Decay
    { R::switchDiscrete, 49, -1, "PDL1/av_switch_3f.png", 3, 790, 172 },   // Av Type
    { R::sliderContinuous, 50, -1, "PDL1/av_knob_large_90f.png", 90, 810, 29 },   // Av Tone
    { R::sliderContinuous, 51, -1, "PDL1/av_knob_small_90f.png", 90, 805, 95 },   // Av Mix 1
    { R::sliderContinuous, 52, -1, "PDL1/av_knob_large_90f.png", 90, 870, 29 },   // Av Mix 2
    { R::sliderDiscrete, 53, -1, "PDL1/av_rightknob_6f.png", 6, 863, 113 },   // Av Ratio
    { R::sliderTextBox, 54, -1, "", 0, 885, 272, 35, 20 },   // Av Tap
};

struct FootSwitch
{
    const char* name;
    int lamp;
    int x, y;
    bool fixedSize;   // the two Pl switches are larger than their picture, which sits centred
};
const FootSwitch footSwitchRows[] = {
    { "plDriveEnableButton", 2, 21, 238, true }, { "plBypassButton", 11, 172, 238, true },
    { "dbLEngage1", 14, 248, 205, false },       { "dbLEngage2", 23, 442, 205, false },
    { "dbREngage1", 26, 248, 205, false },       { "dbREngage2", 35, 442, 205, false },
    { "julBypass", 38, 507, 260, false },        { "avActivate", 46, 705, 247, false },
};
constexpr int plSwitchSize = 47;
const juce::Rectangle<int> sideSwitchBounds { 337, 266, 60, 25 };
constexpr int tapBoxes[] = { 43, 54 };

// Child order: a negative entry -n - 1 is foot switch n, others are control indices.
constexpr int fs (int n) { return -n - 1; }
const std::vector<int> childOrder = {
    0,  1,  fs (0), 2,  3,  4,  5,  6,  7,  8,  9,  10, fs (1), 11, 12, 13, fs (2), 15, 16, 17, 18, 19, 20, 21,
    22, fs (3), 14, 23, 24, 25, fs (4), 27, 28, 29, 30, 31, 32, 33, 34, fs (5), 26, 35, 36, 37, fs (6), 39, 40,
    41, 42, 43, 38, 44, 45, fs (7), 47, 48, 49, 50, 51, 52, 53, 54, 46,
};

// The two DB halves, each with its foot switches; the side switch shows one.
const std::vector<int> leftGroup = { 12, 13, fs (2), 14, 15, 16, 17, 18, 19, 20, 21, 22, fs (3), 23 };
const std::vector<int> rightGroup = { 24, 25, fs (4), 26, 27, 28, 29, 30, 31, 32, 33, 34, fs (5), 35 };

const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 12, 24 }, { L::slider, 15, 27 }, { L::slider, 16, 28 }, { L::slider, 18, 30 },
    { L::slider, 19, 31 }, { L::slider, 21, 33 }, { L::slider, 22, 34 }, { L::slider, 14, 26 },
    { L::slider, 23, 35 }, { L::button, 13, 25 }, { L::button, 17, 29 }, { L::button, 20, 32 },
};
}

PDL1::PDL1 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "PDL1/pedal1_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    for (size_t n = 0; n < numFootSwitches; ++n)
    {
        const auto& row = footSwitchRows[n];
        footSwitches[n] = std::make_unique<StepButton> (row.name);
        footSwitches[n]->setComponentID (row.name);
        footSwitches[n]->setPicture ("PDL1/pushbutton_large_2f.png");
        auto& lamp = sheet.get<juce::Slider> ((size_t) row.lamp);
        footSwitches[n]->drive (lamp, 2);
        lamp.setInterceptsMouseClicks (false, false);
    }
    const auto componentOf = [this] (int entry) -> juce::Component& {
        if (entry < 0)
            return *footSwitches[(size_t) (-entry - 1)];
        return sheet.component ((size_t) entry);
    };
    for (int entry : childOrder)
        addAndMakeVisible (componentOf (entry));

    for (size_t n = 0; n < 2; ++n)
    {
        auto& box = sheet.get<juce::Slider> ((size_t) tapBoxes[n]);
        box.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xFF000000));
        box.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xFFFFFFFF));
        auto& label = tapLabels[n];
        label.setText ("BPM", juce::dontSendNotification);
        label.setJustificationType (juce::Justification::horizontallyCentred);
        label.setFont (juce::Font (10.0f, juce::Font::plain));
        label.setColour (juce::Label::textColourId, juce::Colour (0xFFFFFFFF));
        label.setColour (juce::Label::backgroundColourId, juce::Colour (0xFF000000));
        label.attachToComponent (&box, false);
    }

    sideSwitch.setComponentID ("DB side");
    sideSwitch.addListener (this);
    addAndMakeVisible (sideSwitch);
    for (auto& f : footSwitches)
        f->addListener (this);
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
    buttonClicked (&sideSwitch);
}

PDL1::~PDL1()
{
    for (auto& f : footSwitches)
        f->removeListener (this);
    removeLinkListeners();
}

void PDL1::resized()
{
    sheet.place();
    for (size_t n = 0; n < numFootSwitches; ++n)
    {
        const auto& row = footSwitchRows[n];
        auto& f = *footSwitches[n];
        if (row.fixedSize)
            f.setBounds (row.x, row.y, plSwitchSize, plSwitchSize);
        else
            f.setTopLeftPosition (row.x, row.y);
    }
    sideSwitch.setBounds (sideSwitchBounds);
}

void PDL1::showSide (bool right)
{
    const auto show = [this] (const std::vector<int>& group, bool visible) {
        for (int entry : group)
        {
            auto& c = entry < 0 ? static_cast<juce::Component&> (*footSwitches[(size_t) (-entry - 1)])
                                : sheet.component ((size_t) entry);
            c.setVisible (visible);
        }
    };
    show (leftGroup, ! right);
    show (rightGroup, right);
}

void PDL1::buttonClicked (juce::Button* button)
{
    for (auto& f : footSwitches)
        if (button == f.get())
            f->step();
    if (button == &sideSwitch)
        showSide (sideSwitch.getToggleState());
    EquipComp::buttonClicked (button);
}
