/*
 * Builds a two-sided panel from a row table, plus two push buttons that stand outside the table
 * and drive nothing. The constructor prepares those buttons, weaves them into the child order
 * between the sheet's widgets, then registers the link pairs and their listeners. Because the
 * sheet does not know the two buttons, resized places them separately. Readings reach the meters
 * and peak lamps through updateMeters alone.
 */
#include "RND_5254.h"

#include "MeterRules.h"
#include "PanelImages.h"

namespace
{
using R = PanelSheetRow;
using L = PanelLinkRow;

// Widget numbers of the HPF switches, after which each side's push button goes in, and of Link.
constexpr int hpfLeft = 1;
constexpr int hpfRight = 13;
// These three constants are used directly as widget numbers, without a lookup by control. That
// holds because rows 0 to 19 stand in control order; moving a row means changing them too.
constexpr size_t linkSwitch = 10;

const char* const linkTooltip = "This button links the compression threshold based on which channel is applying the most "
                                "gain reduction. For the most complete linking functionality, enable this button and "
                                "robotic linking.";

// Creation order.
const std::vector<PanelSheetRow> sheetRows = {
    { R::sliderContinuous, 0, -1, "RND_5254/knob_black_90f.png", 90, 10, 26 },   // HPF Freq L
    { R::switchCustom, 1, -1, "RND_5254/button_green_2f.png", 0, 18, 100 },   // HPF L
    { R::sliderContinuous, 2, -1, "RND_5254/knob_black_90f.png", 90, 64, 89 },   // Threshold L
    { R::sliderDiscrete, 3, -1, "RND_5254/knob_black_6f.png", 6, 124, 26 },   // Ratio L
    { R::switchCustom, 4, -1, "RND_5254/button_yellow_2f.png", 0, 192, 31 },   // Fast L
    { R::sliderContinuous, 5, -1, "RND_5254/knob_red_90f.png", 90, 180, 88 },   // Gain L
    { R::sliderDiscrete, 6, -1, "RND_5254/knob_white_6f.png", 6, 238, 27 },   // Timing L
    { R::sliderContinuous, 7, -1, "RND_5254/knob_white_90f.png", 90, 272, 89 },   // Blend L
    { R::switchCustom, 8, -1, "RND_5254/button_green_2f.png", 0, 416, 115 },   // Comp In
    { R::switchCustom, 9, -1, "RND_5254/button_white_2f.png", 0, 420, 154 },   // Meter Sel L
    { R::switchCustom, 10, -1, "RND_5254/button_white_2f.png", 0, 510, 117 },   // Link
    { R::switchCustom, 11, -1, "RND_5254/button_white_2f.png", 0, 510, 154 },   // Meter Sel R
    { R::sliderContinuous, 12, -1, "RND_5254/knob_black_90f.png", 90, 628, 26 },   // HPF Freq R
    { R::switchCustom, 13, -1, "RND_5254/button_green_2f.png", 0, 636, 100 },   // HPF R
    { R::sliderContinuous, 14, -1, "RND_5254/knob_black_90f.png", 90, 684, 89 },   // Threshold R
    { R::sliderDiscrete, 15, -1, "RND_5254/knob_black_6f.png", 6, 744, 26 },   // Ratio R
    { R::switchCustom, 16, -1, "RND_5254/button_yellow_2f.png", 0, 810, 31 },   // Fast R
    { R::sliderContinuous, 17, -1, "RND_5254/knob_red_90f.png", 90, 800, 88 },   // Gain R
    { R::sliderDiscrete, 18, -1, "RND_5254/knob_white_6f.png", 6, 858, 27 },   // Timing R
    { R::sliderContinuous, 19, -1, "RND_5254/knob_white_90f.png", 90, 889, 89 },   // Blend R
    { R::indicator, -1, 0, "RND_5254/meter_90f_ext.png", 90, 328, 7 },   // First meter
    { R::indicator, -1, 1, "RND_5254/peak_light_2f.png", 2, 347, 133 },   // First peak lamp
    { R::indicator, -1, 2, "RND_5254/meter_90f_ext.png", 90, 473, 7 },   // Second meter
    { R::indicator, -1, 3, "RND_5254/peak_light_2f.png", 2, 581, 133 },   // Second peak lamp
};

// Controls 0 to 7 pair with the one 12 higher, as in 4 with 16. The meter selectors break that
// pattern with 9 and 11. Comp In (8) and Link (10) serve both sides and are in no pair.
const std::vector<PanelLinkRow> linkRows = {
    { L::slider, 0, 12 },
    { L::slider, 2, 14 },
    { L::slider, 3, 15 },
    { L::slider, 5, 17 },
    { L::slider, 6, 18 },
    { L::slider, 7, 19 },
    { L::button, 1, 13 },
    { L::button, 4, 16 },
    { L::button, 9, 11 },
};
}

RND_5254::RND_5254 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "RND_5254/rnd_5254_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows)
{
    const auto halves = PanelImages::cutTwoState (PanelImages::load ("RND_5254/button_white_2f.png"));
    const auto none = juce::Colours::transparentBlack;
    for (auto* b : { &inactiveLeft, &inactiveRight })
    {
        // The button takes the size of the off picture at once and does not rescale it later. The
        // empty second image leaves the mouse-over look the same as the normal one, and the on
        // half serves as the pressed picture.
        b->setImages (true, false, true, halves.off, 1.0f, none, juce::Image(), 1.0f, none, halves.on, 1.0f, none, 0.0f);
        b->setClickingTogglesState (true);
    }

    // Widgets collect in order and are handed over in runs, so that each push button lands
    // straight after its side's HPF switch. The runs are 0 to 1, then the left button, 2 to 10, 11
    // to 13, then the right button, and 14 to the end. Clearing after each run keeps a widget from
    // being added twice.
    std::vector<int> order;
    for (int w = 0; w < (int) sheet.size(); ++w)
    {
        order.push_back (w);
        if (w == hpfLeft || w == hpfRight)
        {
            sheet.addTo (*this, order);
            order.clear();
            addAndMakeVisible (w == hpfLeft ? inactiveLeft : inactiveRight);
        }
        if ((size_t) w == linkSwitch)
        {
            // Nothing is put between this run and the next, so ending it here leaves the child
            // order as it was.
            sheet.addTo (*this, order);
            order.clear();
            sheet.get<juce::Button> (linkSwitch).setTooltip (linkTooltip);
        }
    }
    // Adds what follows the right HPF switch, including the meters and peak lamps in the last four
    // rows.
    sheet.addTo (*this, order);

    // They stand for controls the unit does not offer, and never react.
    for (auto* b : { &inactiveLeft, &inactiveRight })
    {
        // Blocks the clicks that would otherwise flip the toggle state enabled above.
        b->setEnabled (false);
        b->setTooltip ("Inactive");
    }
    sheet.appendLinks (linkRows, sliderLinks, buttonLinks);
    addLinkListeners();
}

RND_5254::~RND_5254()
{
    // The listeners come off while the linked widgets in sheet are still alive.
    removeLinkListeners();
}

void RND_5254::resized()
{
    sheet.place();
    // The right button sits 618 pixels from the left one, the same distance as between the two HPF
    // Freq knobs (10 and 628).
    inactiveLeft.setBounds (73, 31, 25, 25);
    inactiveRight.setBounds (691, 31, 25, 25);
}

void RND_5254::updateMeters()
{
    // Indices 0 and 2 are the meters, 1 and 3 the two-frame peak lamps; all four use the same
    // conversion from the raw reading.
    sheet.showReadings ([this] (int i) { return MeterRules::level (meterReading (i)); });
}
