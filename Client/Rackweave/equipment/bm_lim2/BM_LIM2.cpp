/*
 * Assembles the limiter panel from a two-button sheet, six meters and three tab pages, and feeds
 * the meters from the unit's meter values. The Mid/Side button belongs to this panel's sheet but
 * is also handed to the COLOR and LIMITER pages, and the LIMITER page gets the two input meters as
 * well. resized() places the meters as a chain from left to right, each one relative to its
 * neighbour.
 */
#include "BM_LIM2.h"

#include "BMColours.h"
#include "BMSheetTags.h"

namespace
{
using R = PanelSheetRow;

// Row order matters: engageButton() fetches row 0 and midSideButton() row 1. The control column is
// the index into the parameter list.
const std::vector<PanelSheetRow> sheetRows = {
    // kind          control meter picture frames x    y  w   h
    { R::textButton, 0,      -1,   "",     0,     16,  7, 70, 22 },   // Engage
    { R::textButton, 1,      -1,   "",     0,     112, 7, 70, 22 },   // Mid/Side
};

struct Tab
{
    const char* name;
    BM_LIM2::Page page;
};
// Keep this in the order of the Page enum, because the constructor selects the opening tab by
// using limiterPage as a tab index.
const Tab tabTable[] = {
    { "COLOR", BM_LIM2::colorPage },
    { "LIMITER", BM_LIM2::limiterPage },
    { "CLIPPER", BM_LIM2::clipperPage },
};
}

// The sheet is declared ahead of the pages in the class, so it is already built when
// midSideButton() reads from it here.
BM_LIM2::BM_LIM2 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& params)
    : EquipComp (s, std::move (e), "BM_LIM2/bm_lim2_bg.jpg"),
      sheet (s.getParameterStore(), params, sheetRows),
      colorTab (s, params, midSideButton()),
      limiterTab (s, params, midSideButton(), &in1, &in2),
      clipperTab (s, params)
{
    BMSheetTags::tagWithParameterIds (sheet, params);
    setLookAndFeel (&look);

    for (const auto& t : tabTable)
    {
        juce::Component* page = t.page == colorPage ? (juce::Component*) &colorTab
                                : t.page == limiterPage ? (juce::Component*) &limiterTab
                                                        : (juce::Component*) &clipperTab;
        // The final false keeps the tab component from deleting the pages, which are members of
        // this class.
        tabs.addTab (t.name, juce::Colours::transparentBlack, page, false);
    }
    tabs.setColour (juce::TabbedComponent::outlineColourId, juce::Colours::transparentBlack);
    tabs.setCurrentTabIndex (limiterPage, true);
    tabs.setTabBarDepth (40);
    auto& bar = tabs.getTabbedButtonBar();
    bar.setColour (juce::TabbedButtonBar::tabTextColourId, BMColours::tabText);
    bar.setColour (juce::TabbedButtonBar::frontTextColourId, BMColours::buttonTextOn);
    bar.setColour (juce::TabbedButtonBar::tabOutlineColourId, juce::Colours::transparentBlack);

    BMColours::styleTextButton (engageButton(), "ENGAGE");
    BMColours::styleTextButton (midSideButton(), "M/S");

    for (auto [label, text] : { std::pair { &inLabel, "IN" }, { &outLabel, "OUT" } })
    {
        label->setJustificationType (juce::Justification::horizontallyCentred);
        label->setFont (juce::Font (12.0f, juce::Font::plain));
        label->setColour (juce::Label::textColourId, BMColours::caption);
        label->setText (text, juce::dontSendNotification);
    }

    for (juce::Component* c : { (juce::Component*) &inLabel, (juce::Component*) &outLabel, (juce::Component*) &in1,
                                (juce::Component*) &in2, (juce::Component*) &gr1, (juce::Component*) &gr2,
                                (juce::Component*) &out1, (juce::Component*) &out2, (juce::Component*) &tabs,
                                (juce::Component*) &engageButton(), (juce::Component*) &midSideButton() })
        addAndMakeVisible (c);
}

BM_LIM2::~BM_LIM2()
{
    // Nothing may draw with the look-and-feel once it is gone.
    setLookAndFeel (nullptr);
}

void BM_LIM2::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    sheet.place();
    // Neighbours overlap by 6 pixels and alternate their bar offset: in1 draws its bar at x 42 to
    // 52 and in2 at 56 to 66, leaving a gap of 4.
    in1.setBounds (27, 40, 30, h - 58);
    in2.setBounds (in1.getRight() - 6, 40, 30, h - 58);
    // The 7 and 29 match BMLevelMeter::resized(), where the bar starts at 7 and loses 20 + 7 + 2
    // pixels of height, so the gain-reduction bars line up with the level bars.
    gr1.setBounds (in2.getRight() - 6, in1.getY() + 7, 30, in1.getHeight() - 29);
    gr2.setBounds (gr1.getRight() - 6, gr1.getY(), 30, in1.getHeight() - 29);
    out1.setBounds (gr2.getRight() - 6, 40, 30, h - 58);
    out2.setBounds (out1.getRight() - 6, 40, 30, h - 58);
    inLabel.setBounds (32, h - 20, 52, 18);
    outLabel.setBounds (inLabel.getRight() + 44, h - 20, 52, 18);
    tabs.setBounds (220, 10, w - 220, h - 10);
}

void BM_LIM2::updateMeters()
{
    // Meters 0 to 7 come in pairs of level and lamp, inputs first and then outputs; 8 and 9 hold
    // the gain reduction of the two channels.
    in1.setLevels (meterLevel (0), meterLevel (1));
    in2.setLevels (meterLevel (2), meterLevel (3));
    gr1.setGainReduction (meterLevel (8));
    gr2.setGainReduction (meterLevel (9));
    out1.setLevels (meterLevel (4), meterLevel (5));
    out2.setLevels (meterLevel (6), meterLevel (7));
}
