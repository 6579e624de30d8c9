/*
 * These tests drive the BM_LIM2 panel and its meters, from the bare scale arithmetic up to the
 * messages that reach a simulated rack. The first group feeds meter objects directly, one call per
 * reading, and compares levels, peak and marker positions with worked numbers. The BmLim2Test
 * group builds a whole panel on a SimSession, moves parameters or widgets, and checks that the
 * other side follows. Parameters belong to the session and are addressed by control index, so a
 * value set before build() tests construction and one set after it tests the change. Where an
 * effect arrives through the message queue, the test pumps until it shows or a time limit passes.
 */
#include "BM_LIM2.h"
#include "BMGainReductionMeter.h"
#include "BMLevelMeter.h"
#include "BMMeterScale.h"
#include "EquipmentPanels.h"
#include "MessagePump.h"
#include "PanelFactory.h"
#include "PanelInspector.h"
#include "PanelTestSupport.h"
#include "SimSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

using rkw::test::failAfterMs;
using rkw::test::pumpUntil;
using rkw::test::SimSession;
using Id = ClientAudio::msg_base;

namespace
{
// The equipment id that unitWith() gives its unit; the rack test expects the same id in each
// SET_CONTROL message.
constexpr int limiterUnit = 7;
// Control indices run from 0 to 32, so 33 is the first index that names no control. The preset
// part of the rack test relies on that.
constexpr int numControls = 33;

// Fixture with the helpers for building a unit and its panel and for reaching parameters by index.
// The helpers are static and keep no state: what a test changes lives in its own SimSession, so a
// new session starts from fresh parameters.
struct BmLim2Test : ::testing::Test
{
    // GoogleTest runs this once before the first test of the suite, not before each test.
    static void SetUpTestSuite() { EquipmentPanels::install(); }

    // A fixture member outlives the locals of the test body, so the shared data is still in place
    // while panels and sessions are destroyed.
    rkw::test::ScopedSharedData pack { rkw::test::packSharedData() };

    // Makes a unit whose indicator count equals the number of readings. A short list therefore
    // stands for a unit that reports fewer indicators than the panel has meters for, and an empty
    // list for one that reports none.
    static std::shared_ptr<rkw::Equip> unitWith (const std::vector<double>& readings)
    {
        ClientAudio::equip_info info;
        info.set_equip_id (limiterUnit);
        info.set_model ("BM_LIM2");
        // The same name is the key with which params() asks the session for the parameters; change
        // both together.
        info.set_short_name ("BM_LIM2_1");
        info.set_num_indicators ((int) readings.size());
        auto unit = std::make_shared<rkw::Equip> (info, false);
        for (size_t i = 0; i < readings.size(); ++i)
            unit->setIndicatorValue ((int) i, readings[i]);
        return unit;
    }

    // Creates the panel through the factory, as a BM_LIM2 that the caller owns, or returns null
    // when the factory yields nothing or another type. The default unit is made anew for each
    // call, so panels never share one by accident. The session must outlive the panel.
    static std::unique_ptr<BM_LIM2> build (SimSession& sim, std::shared_ptr<rkw::Equip> unit = unitWith ({}))
    {
        auto panel = PanelFactory::create (sim.session(), std::move (unit));
        auto* limiter = dynamic_cast<BM_LIM2*> (panel.get());
        if (limiter == nullptr)
            return nullptr;
        // Ownership moves only after the cast has succeeded; on the early return above, the first
        // pointer still deletes the panel.
        panel.release();
        std::unique_ptr<BM_LIM2> owned (limiter);
        // The panel is given its own preferred size because the layout test compares absolute
        // pixel positions.
        owned->setSize (owned->getPanelWidth(), owned->getPanelHeight());
        owned->setVisible (true);
        return owned;
    }

    // Returns a reference into the session, so it must not be kept longer than the SimSession it
    // came from.
    static const rkw::AudioParameter::ParameterList& params (SimSession& sim)
    {
        return sim.session().instanceParams ("BM_LIM2_1");
    }

    static juce::RangedAudioParameter& param (SimSession& sim, int index) { return *params (sim)[(size_t) index]; }

    // Takes the value in the control's own units, such as 5 for a gain of 5 dB or 1 for a switch
    // that is on. setValueNotifyingHost() expects 0 to 1, hence the conversion; it also tells the
    // listeners, which is how the panel learns of the change.
    static void setParam (SimSession& sim, int index, float value)
    {
        auto& p = param (sim, index);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    // The inverse of setParam(): the stored 0 to 1 value is turned back into the control's units,
    // so that tests can compare it with what a knob shows.
    static float valueOf (SimSession& sim, int index)
    {
        auto& p = param (sim, index);
        return p.convertFrom0to1 (p.getValue());
    }
};

// The call (1-based) on which cond first holds, or 0 within limit calls.
int firstCallWhere (BMLevelMeter& meter, float level, const std::function<bool (const BMLevelMeter&)>& cond,
                    int limit = 400)
{
    // The condition is checked after each call, so a result of 21 means that it was still false
    // after 20 calls. Counting from 1 leaves 0 free to mean that it never held. The limit of 400
    // is well above the longest expected count, 150.
    for (int call = 1; call <= limit; ++call)
    {
        meter.setLevels (level, 0.0f);
        if (cond (meter))
            return call;
    }
    return 0;
}

// A meter the size of the panel's IN meters (the panel is 367 high): full bar 280.
std::unique_ptr<BMLevelMeter> laidOutMeter (bool offset = true)
{
    // At this size the bar starts at y 7 and a full one is 280 high, which leaves 22 pixels below
    // it. The pixel positions in the meter tests are all 7 plus a fraction of 280.
    auto m = std::make_unique<BMLevelMeter> (offset);
    m->setBounds (0, 0, 30, 309);
    return m;
}
}

TEST (BMMeterScale, MapsEveryBreakpointAndReadsTheTopOutsideTheScale)
{
    const BMMeterScale scale;
    // Keys are hundredths of a decibel below 0 dB, and the result is the distance from the top as
    // a fraction of the bar. The scale is linear between breakpoints: from 0 to 400 each step adds
    // 0.00125, so 399 gives 0.49875, and from 400 to 600 each adds 0.000625, so 500 gives 0.5 +
    // 0.0625 = 0.5625. Past either end the answer is 0, not the nearest end.
    const std::pair<int, float> cases[] = {
        { 0, 0.0f },   { 200, 0.25f },  { 399, 0.49875f }, { 400, 0.5f },    { 500, 0.5625f },
        { 600, 0.625f }, { 900, 0.75f }, { 1200, 0.875f },  { 1800, 0.9375f }, { 2400, 1.0f },
        { -1, 0.0f },  { 2401, 0.0f }, { std::numeric_limits<int>::min(), 0.0f },
    };
    for (auto [key, fraction] : cases)
        EXPECT_NEAR (scale.at (key), fraction, 1.0e-6f) << "key " << key;
}

TEST (BMLevelMeter, ReleaseAndPeakHoldTakeTheirNumberOfCalls)
{
    struct Case
    {
        const char* what;
        float startLevel;   // one call first, to set the peak
        float level;
        std::function<bool (const BMLevelMeter&)> reached;
        int call;
    };
    // The counts start after the first call at 0 dB, which puts both the bar and the peak at the
    // top. The bar then closes in on the reading a fraction at a time, so it needs 49 calls to
    // pass -24 on its way to -30. The peak holds for 20 calls and moves on the 21st. Its counts
    // fit a fall of 0.1 dB a call for 20 calls, to -2, and then 0.2 dB a call for 110 calls, to
    // -24, where it stops although the reading is lower.
    const Case cases[] = {
        { "the bar empties at -24 dB", 0.0f, -30.0f, [] (auto& m) { return m.getShownLevel() <= -24.0f; }, 49 },
        { "the bar is empty", 0.0f, -30.0f, [] (auto& m) { return m.getBarBounds().getHeight() == 0.0f; }, 49 },
        { "the text turns to ---", 0.0f, -60.0f, [] (auto& m) { return m.getText() == "---"; }, 33 },
        { "the peak leaves 0 dB", 0.0f, -30.0f, [] (auto& m) { return m.getPeakLevel() < 0.0f; }, 21 },
        { "the peak falls faster", 0.0f, -30.0f, [] (auto& m) { return m.getPeakLevel() < -2.05f; }, 41 },
        { "the peak reaches -24 dB", 0.0f, -30.0f, [] (auto& m) { return m.getPeakLevel() == -24.0f; }, 150 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case needs a new meter, since the level, the peak and its hold count carry over
        // from call to call.
        auto meter = laidOutMeter();
        meter->setLevels (c.startLevel, 0.0f);
        EXPECT_EQ (firstCallWhere (*meter, c.level, c.reached), c.call);
    }
}

TEST (BMLevelMeter, ShowsLevelsLampsAndPeaksAsTheUnitReportsThem)
{
    auto meter = laidOutMeter();
    EXPECT_EQ (meter->getText(), "---") << "a new meter shows no level";
    EXPECT_EQ (meter->getBarBounds().getHeight(), 0.0f);
    EXPECT_EQ (meter->getBarTop(), 7);
    EXPECT_EQ (meter->getFullBarHeight(), 280);

    // The smoothed level starts at 0 dB, so the first reading falls from there.
    meter->setLevels (-6.0f, 0.0f);
    // One call covers only a small part of the way from 0 to -6, hence -0.2 and not -6.0.
    EXPECT_EQ (meter->getText(), "-0.2");

    // Above 0 dB: a full bar, the value as text, and the peak held at the top.
    meter->setLevels (2.0f, 0.0f);
    // A rising level is taken over at once, without the smoothing that slows a fall. The text
    // shows the true value, while the bar and the peak stop at 0 dB.
    EXPECT_EQ (meter->getText(), "2.0");
    EXPECT_EQ (meter->getBarBounds().getY(), 7.0f);
    EXPECT_EQ (meter->getBarBounds().getHeight(), 280.0f);
    EXPECT_EQ (meter->getPeakLevel(), 0.0f);
    EXPECT_EQ (meter->getPeakLinePosition(), 7);

    // Lit exactly at 1.
    for (auto [lamp, lit] : { std::pair { 1.0f, true }, { 0.5f, false }, { 2.0f, false }, { 0.0f, false } })
    {
        meter->setLevels (2.0f, lamp);
        EXPECT_EQ (meter->isLampLit(), lit) << lamp;
    }

    // A jump up moves the peak line at once; it holds 20 calls, then falls.
    auto fresh = laidOutMeter();
    // The peak follows the reading itself, not the smoothed level: after these two calls the
    // smoothed level is still close to 0 dB, yet the peak stands at exactly -12.
    fresh->setLevels (-30.0f, 0.0f);
    fresh->setLevels (-12.0f, 0.0f);
    // -12 dB is key 1200 and so the fraction 0.875: 7 + 245 = 252.
    const int at12 = 7 + (int) (280.0f * 0.875f);
    EXPECT_EQ (fresh->getPeakLinePosition(), at12);
    for (int i = 0; i < 20; ++i)
        fresh->setLevels (-30.0f, 0.0f);
    EXPECT_EQ (fresh->getPeakLevel(), -12.0f);
    fresh->setLevels (-30.0f, 0.0f);
    EXPECT_LT (fresh->getPeakLevel(), -12.0f);
}

TEST (BMLevelMeter, MarkerStandsThreeDecibelsBelowTheInputGain)
{
    struct Case
    {
        float inputGain;
        int key;
        int line;   // -1: no marker
    };
    // The key is the gain plus 3 dB, in hundredths: 0 gives 300 and 10 gives 1300. Key 300 lies at
    // 300 * 0.00125 = 0.375 of the bar, so the line is at 7 + 105 = 112. Key 1300 is 100 steps
    // past the breakpoint at 1200, which gives 7 + 247 = 254. The smallest key that draws a line
    // is 30, at 7 + 10 = 17; 29 draws none. A gain that is not a number becomes key 0 and has no
    // line either.
    const Case cases[] = {
        { 0.0f, 300, 7 + (int) (280.0f * 0.375f) },
        { 10.0f, 1300, 7 + (int) (280.0f * (float) (0.875 + 100 * 0.000104167)) },
        { -2.7f, 30, 7 + (int) (280.0f * 30 * 0.00125f) },
        { -2.71f, 29, -1 },
        { std::numeric_limits<float>::quiet_NaN(), 0, -1 },
    };
    for (const auto& c : cases)
    {
        auto meter = laidOutMeter();
        meter->setMarker (c.inputGain);
        EXPECT_EQ (meter->getMarkerKey(), c.key) << c.inputGain;
        EXPECT_EQ (meter->markerLinePosition(), c.line) << c.inputGain;
    }
}

TEST (BMGainReductionMeter, GrowsDownOnTheMeterScaleAndRepaintsOnlyOnChange)
{
    // The reduction in dB times 100 is the key on the same scale, so 4 dB is key 400 and fills
    // half of the bar. Values above 24 dB fill it and negative ones leave it empty; here the ends
    // are clamped, unlike in the bare scale, where 2401 reads 0.
    const std::pair<float, float> cases[] = {
        { 4.0f, 0.5f }, { 6.0f, 0.625f }, { 12.0f, 0.875f }, { 24.0f, 1.0f }, { 30.0f, 1.0f }, { -1.0f, 0.0f },
        { 0.0f, 0.0f },
    };
    for (auto [reduction, fraction] : cases)
    {
        BMGainReductionMeter meter (false);
        meter.setBounds (0, 0, 30, 200);
        // Starting from 0.5 makes the later 0 a real change, so the bar has to shrink back to
        // nothing instead of never having grown.
        meter.setGainReduction (0.5f);
        meter.setGainReduction (reduction);
        EXPECT_NEAR (meter.getBarBounds().getHeight(), 200.0f * fraction, 1.0e-3f) << reduction;
        EXPECT_EQ (meter.getBarBounds().getX(), 5.0f);
    }
    BMGainReductionMeter meter (true);
    meter.setBounds (0, 0, 30, 200);
    meter.setGainReduction (3.0f);
    // The same value again must not cause a second repaint, since meters are fed far more often
    // than their readings change.
    meter.setGainReduction (3.0f);
    EXPECT_EQ (meter.getRepaintCount(), 1);
    EXPECT_EQ (meter.getBarBounds().getX(), 15.0f);
}

TEST_F (BmLim2Test, OpensOnTheLimiterPageWithItsLayoutAndColours)
{
    SimSession sim (false);
    auto panel = build (sim);
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getWidth(), 920);
    EXPECT_EQ (panel->getHeight(), 367);

    auto& tabs = panel->getTabs();
    ASSERT_EQ (tabs.getNumTabs(), 3);
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "COLOR", "LIMITER", "CLIPPER" }));
    EXPECT_EQ (tabs.getCurrentTabIndex(), 1);
    EXPECT_EQ (tabs.getCurrentContentComponent(), &panel->getLimiterTab());
    EXPECT_EQ (tabs.getTabbedButtonBar().getThickness(), 40);
    const auto& bar = tabs.getTabbedButtonBar();
    EXPECT_EQ (bar.findColour (juce::TabbedButtonBar::frontTextColourId).getARGB(), 0xff48ffffu);
    EXPECT_EQ (bar.findColour (juce::TabbedButtonBar::tabTextColourId).getARGB(), 0x99ffffffu);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (tabs.getTabBackgroundColour (i), juce::Colours::transparentBlack);
    EXPECT_EQ (&panel->getLimiterTab().getLookAndFeel(), &panel->getBMLookAndFeel());

    // The formula positions, one row per child.
    struct Place
    {
        juce::Component* child;
        juce::Rectangle<int> bounds;
    };
    // The gain reduction meters start at 47, which is 7 below the top of the level meters at 40,
    // and are 280 high. Their bars therefore line up with the full bars beside them. The tabs take
    // up the rest of the panel: 220 + 700 = 920 wide and 10 + 357 = 367 high.
    const Place places[] = {
        { &panel->engageButton(), { 16, 7, 70, 22 } },  { &panel->midSideButton(), { 112, 7, 70, 22 } },
        { &panel->inMeter (0), { 27, 40, 30, 309 } },   { &panel->inMeter (1), { 51, 40, 30, 309 } },
        { &panel->grMeter (0), { 75, 47, 30, 280 } },   { &panel->grMeter (1), { 99, 47, 30, 280 } },
        { &panel->outMeter (0), { 123, 40, 30, 309 } }, { &panel->outMeter (1), { 147, 40, 30, 309 } },
        { &panel->inCaption(), { 32, 347, 52, 18 } },   { &panel->outCaption(), { 128, 347, 52, 18 } },
        { &tabs, { 220, 10, 700, 357 } },
    };
    for (const auto& p : places)
        EXPECT_EQ (p.child->getBounds(), p.bounds) << p.child->getName();

    // Child order differs from construction order.
    EXPECT_EQ (panel->getIndexOfChildComponent (&panel->inCaption()), 0);
    // JUCE paints children in index order, so a higher index lies in front. Neighbouring meters
    // overlap by 6 pixels (27 + 30 = 57, but the next starts at 51), which makes the order
    // visible.
    EXPECT_EQ (panel->getIndexOfChildComponent (&tabs), 8);
    EXPECT_EQ (panel->getIndexOfChildComponent (&panel->midSideButton()), 10);
    EXPECT_EQ (panel->engageButton().getButtonText(), "ENGAGE");
    EXPECT_EQ (panel->inCaption().getText(), "IN");
    EXPECT_EQ (panel->outCaption().getText(), "OUT");
}

TEST_F (BmLim2Test, MetersReadTheirIndicesThroughTheSaturatingConversion)
{
    struct Case
    {
        const char* what;
        std::vector<double> readings;
        std::vector<float> shownIn1In2Out1Out2;
        bool lampIn1;
        std::vector<float> reductions;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const float fmax = std::numeric_limits<float>::max();
    // Indicators 0 and 2 are the IN levels, 4 and 6 the OUT levels, each followed by its lamp; 8
    // and 9 are the gain reductions. The levels are mostly positive because a rise shows in full
    // after one call. The one negative level, -1.0e300, first saturates to the lowest float and
    // then moves the meter from 0 by releaseCoefficient of the way. An infinite reading gives 0,
    // as one that is not a number does, while a finite one that is too large gives the float
    // limit.
    const Case cases[] = {
        { "ten readings", { 1, 1, 2, 0, 3, 0, 4, 1, 6, 24 }, { 1, 2, 3, 4 }, true, { 6, 24 } },
        { "eight readings leave the reductions empty", { 1, 0, 2, 0, 3, 0, 4, 0 }, { 1, 2, 3, 4 }, false, { 0, 0 } },
        { "one reading feeds IN meter 1 only", { 5 }, { 5, 0, 0, 0 }, false, { 0, 0 } },
        { "readings that are not numbers read 0", { nan, nan, inf, 1, 0, 0, 0, 0, nan, -inf },
          { 0, 0, 0, 0 }, false, { 0, 0 } },
        { "huge readings saturate", { 1.0e300, 1, 0, 0, -1.0e300, 0, 0, 0, 1.0e300, -1.0e300 },
          { fmax, 0, -fmax * BMLevelMeter::releaseCoefficient, 0 }, true, { std::numeric_limits<float>::max(), -std::numeric_limits<float>::max() } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SimSession sim (false);
        auto panel = build (sim, unitWith (c.readings));
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (panel->inMeter (0).getText(), "---") << "no first reading at construction";
        // A single call, so the values expected above are those after exactly one reading.
        panel->updateMeters();
        const float shown[] = { panel->inMeter (0).getShownLevel(), panel->inMeter (1).getShownLevel(),
                                panel->outMeter (0).getShownLevel(), panel->outMeter (1).getShownLevel() };
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ (shown[i], c.shownIn1In2Out1Out2[i]) << "meter " << i;
        EXPECT_EQ (panel->inMeter (0).isLampLit(), c.lampIn1);
        EXPECT_EQ (panel->grMeter (0).getGainReduction(), c.reductions[0]);
        EXPECT_EQ (panel->grMeter (1).getGainReduction(), c.reductions[1]);
    }
}

TEST_F (BmLim2Test, InBarTopForMinusSixDecibelsIsWhereTheScalePutsIt)
{
    SimSession sim (false);
    auto unit = unitWith (std::vector<double> (10, 0.0));
    auto panel = build (sim, unit);
    ASSERT_NE (panel, nullptr);
    // 0 dB sets the peak at the top; four falling calls take the smoothed level
    // below -6 dB; -6 dB then rises to exactly -6 while the peak still holds.
    panel->updateMeters();
    unit->setIndicatorValue (0, -60.0);
    // Four calls are needed because each one covers only a small part of the way to -60. They also
    // stay within the 20 calls for which the peak holds, so its line remains at the top and does
    // not cover the edge of the bar measured below.
    for (int i = 0; i < 4; ++i)
        panel->updateMeters();
    unit->setIndicatorValue (0, -6.0);
    panel->updateMeters();
    auto& meter = panel->inMeter (0);
    ASSERT_EQ (meter.getShownLevel(), -6.0f);

    const auto image = rkw::test::render (meter);
    const int top = 7 + (int) (280 * 0.625);   // 182
    const int x = 20;                          // the middle of the offset bar
    EXPECT_EQ (image.getPixelAt (x, top - 1).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (x, top).getAlpha(), 0x99);
    EXPECT_EQ (image.getPixelAt (x, 7 + 280 - 1).getAlpha(), 0x99) << "the bar reaches the bottom";
    EXPECT_EQ (image.getPixelAt (x, 7 + 280).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (8, top + 10).getAlpha(), 0) << "the offset bar leaves the left side empty";
    rkw::test::savePicture (image, "bm_lim2_in_meter");
}

TEST_F (BmLim2Test, ColorPageEnablesItsControlsFromColorMidSideAndLink)
{
    struct Case
    {
        bool color, ms, link;
        bool linkEnabled, singleEnabled, harmonicsEnabled;
    };
    // Link needs both Color and M/S. Mid, Side and Focus need those two and Link off. The
    // harmonics controls follow Color alone, whatever the other two say. One panel goes through
    // all the rows, so each row also tests the change from the one before it.
    const Case cases[] = {
        { false, false, false, false, false, false }, { false, true, false, false, false, false },
        { true, false, false, false, false, true },   { true, true, true, true, false, true },
        { true, true, false, true, true, true },      { false, true, true, false, false, false },
    };
    SimSession sim (false);
    auto panel = build (sim);
    ASSERT_NE (panel, nullptr);
    auto& page = panel->getColorTab();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "color " << c.color << " ms " << c.ms << " link " << c.link);
        // Through the parameters, as automation or a preset would: the page is not shown.
        setParam (sim, 15, c.color ? 1.0f : 0.0f);
        setParam (sim, 1, c.ms ? 1.0f : 0.0f);
        setParam (sim, 26, c.link ? 1.0f : 0.0f);
        EXPECT_EQ (page.linkButton().isEnabled(), c.linkEnabled);
        // The casts give the list one element type; without them the braces would mix pointers to
        // different widget classes.
        for (juce::Component* single : { (juce::Component*) &page.midButton(), (juce::Component*) &page.sideButton(),
                                         (juce::Component*) &page.focusButton() })
            EXPECT_EQ (single->isEnabled(), c.singleEnabled);
        for (juce::Component* h : { (juce::Component*) &page.harmA(), (juce::Component*) &page.harmB(),
                                    (juce::Component*) &page.evenButton(), (juce::Component*) &page.oddButton() })
            EXPECT_EQ (h->isEnabled(), c.harmonicsEnabled);
        for (int k = 0; k < ColorTab::numKnobs; ++k)
        {
            EXPECT_EQ (page.knob ((ColorTab::Knob) k).isEnabled(), c.harmonicsEnabled);
            EXPECT_EQ (page.valueLabel ((ColorTab::Knob) k).isEnabled(), c.harmonicsEnabled);
        }
        // Color itself must stay enabled in each state, or the page could not be switched back on.
        EXPECT_TRUE (page.colorButton().isEnabled());
    }
}

TEST_F (BmLim2Test, ColorPageReadoutsAndRadioPairs)
{
    SimSession sim (false);
    auto panel = build (sim);
    ASSERT_NE (panel, nullptr);
    auto& page = panel->getColorTab();
    struct Case
    {
        int control;
        ColorTab::Knob knob;
        float value;
        const char* text;
    };
    // Drive and Mix have steps from 0 to 20, each worth 5 %, so 7 reads 35 %; the two ends read
    // MIN and MAX instead of 0 % and 100 %. Frequency steps run from 0 (20 Hz) to 30 (20 kHz).
    const Case cases[] = {
        { 17, ColorTab::driveA, 0, "MIN" }, { 17, ColorTab::driveA, 20, "MAX" }, { 17, ColorTab::driveA, 7, "35 %" },
        { 19, ColorTab::mixA, 1, "5 %" },   { 23, ColorTab::mixB, 20, "MAX" },   { 21, ColorTab::driveB, 0, "MIN" },
        { 18, ColorTab::freqA, 17, "1.0 kHz" }, { 18, ColorTab::freqA, 30, "20 kHz" },
        { 22, ColorTab::freqB, 0, "20 Hz" },
    };
    for (const auto& c : cases)
    {
        setParam (sim, c.control, c.value);
        // The label text may change only after a queued message, so the test waits for it instead
        // of reading it at once.
        ASSERT_TRUE (pumpUntil ([&] { return page.valueLabel (c.knob).getText() == c.text; }, failAfterMs))
            << c.control << " at " << c.value << " shows " << page.valueLabel (c.knob).getText();
    }
    // 31 and -1 lie just outside the list of steps and give an empty text.
    EXPECT_EQ (page.frequencyText (31), "");
    EXPECT_EQ (page.frequencyText (-1), "");

    // Mid and Side, Even and Odd: clicking one turns its partner (and its parameter) off.
    setParam (sim, 15, 1.0f);
    // Color and M/S on and Link off are what enables Mid and Side; JUCE ignores triggerClick() on
    // a disabled button. Controls 24 and 27 are Side and Odd, which start on so that the clicks
    // have a partner to turn off.
    setParam (sim, 1, 1.0f);
    setParam (sim, 26, 0.0f);
    setParam (sim, 24, 1.0f);
    setParam (sim, 27, 1.0f);
    ASSERT_TRUE (page.sideButton().getToggleState());
    page.evenButton().triggerClick();
    // triggerClick() only posts the click, so the button changes once messages are pumped.
    ASSERT_TRUE (pumpUntil ([&] { return page.evenButton().getToggleState(); }, failAfterMs));
    EXPECT_FALSE (page.oddButton().getToggleState());
    EXPECT_EQ (valueOf (sim, 27), 0.0f);
    EXPECT_TRUE (page.sideButton().getToggleState()) << "the other pair stays as it was";
    page.midButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return page.midButton().getToggleState(); }, failAfterMs));
    EXPECT_EQ (valueOf (sim, 24), 0.0f);
}

TEST_F (BmLim2Test, LimiterPageEnablesFollowTheirButtonsFromConstructionOn)
{
    struct Case
    {
        int control;
        float value;
        const char* widget;
        bool enabled;
    };
    // Each control is tried both ways. Control 8 works in reverse: the release knob is enabled
    // while it is 0. Control 9 governs two buttons at once.
    const Case cases[] = {
        { 1, 0, "width", false },  { 1, 1, "width", true },       { 8, 1, "release", false },
        { 8, 0, "release", true }, { 9, 0, "boost", false },      { 9, 1, "boost", true },
        { 11, 0, "hpfFreq", false }, { 11, 1, "hpfFreq", true }, { 13, 0, "grValue", false },
        { 13, 1, "grValue", true },
    };
    for (bool beforeBuilding : { true, false })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.widget << " " << c.value << (beforeBuilding ? " before" : " after"));
            SimSession sim (false);
            if (beforeBuilding)
                setParam (sim, c.control, c.value);
            auto panel = build (sim);
            ASSERT_NE (panel, nullptr);
            if (! beforeBuilding)
            {
                // Going to the opposite value first guarantees a real change. If the parameter
                // already stood at the wanted value, setting it again might notify nobody and the
                // row would prove nothing.
                setParam (sim, c.control, 1.0f - c.value);
                setParam (sim, c.control, c.value);
            }
            auto& page = panel->getLimiterTab();
            const std::map<juce::String, std::vector<juce::Component*>> widgets = {
                { "width", { &page.knob (LimiterTab::width) } },
                { "release", { &page.knob (LimiterTab::release) } },
                { "boost", { &page.twoKHzButton(), &page.sevenKHzButton() } },
                { "hpfFreq", { &page.hpfFreq() } },
                { "grValue", { &page.grRangeValue() } },
            };
            for (auto* w : widgets.at (c.widget))
                EXPECT_EQ (w->isEnabled(), c.enabled);
        }
}

TEST_F (BmLim2Test, LimiterPageMenuRadioPairAndMarker)
{
    SimSession sim (false);
    // Set before the panel is built, so that the menu has to pick up the step while it is being
    // constructed.
    setParam (sim, 12, 4.0f);
    auto panel = build (sim);
    ASSERT_NE (panel, nullptr);
    auto& page = panel->getLimiterTab();
    auto& menu = page.hpfFreq();
    ASSERT_EQ (menu.getNumItems(), 19);
    EXPECT_EQ (menu.getItemText (0), "20 Hz");
    EXPECT_EQ (menu.getItemText (18), "200 Hz");
    EXPECT_EQ (menu.getSelectedItemIndex(), 4) << "the bound step shows from the start";

    // Control 9 has to be on, as the two frequency buttons are disabled without it and would
    // ignore the click. Control 10 is the 7 kHz button, which the click on 2 kHz must switch off.
    setParam (sim, 9, 1.0f);
    setParam (sim, 10, 1.0f);
    page.twoKHzButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return page.twoKHzButton().getToggleState(); }, failAfterMs));
    EXPECT_FALSE (page.sevenKHzButton().getToggleState());
    EXPECT_EQ (valueOf (sim, 10), 0.0f);

    for (auto [gain, key] : { std::pair { 0.0f, 300 }, { 10.0f, 1300 } })
    {
        setParam (sim, 2, gain);
        ASSERT_TRUE (pumpUntil ([&] { return panel->inMeter (0).getMarkerKey() == key; }, failAfterMs));
        EXPECT_EQ (panel->inMeter (1).getMarkerKey(), key);
        EXPECT_EQ (panel->outMeter (0).getMarkerKey(), 0) << "the OUT meters have no marker";
    }
}

TEST_F (BmLim2Test, LinkedGainsMoveTheirPartnerParameterWithoutPingPong)
{
    struct Case
    {
        const char* what;
        bool linkOn;
        int moved;   // 2 Input Gain, 3 Output Gain
        float to;
        float input, output;   // both gains afterwards
    };
    // With Link on, the partner moves by the same amount the other way, measured from the
    // references 5 and 0. Input to 7 is 2 up, so Output goes to -2; Output to 1 is 1 up, so Input
    // goes to 4. Input to 20 asks for Output -15, which stops at -10, and Input must stay at 20:
    // if the partner's move were sent back, it would be pulled to 15.
    const Case cases[] = {
        { "input up", true, 2, 7.0f, 7.0f, -2.0f },
        { "output up", true, 3, 1.0f, 4.0f, 1.0f },
        { "unlinked output", false, 3, 3.0f, 5.0f, 3.0f },
        { "unlinked input", false, 2, 8.0f, 8.0f, 0.0f },
        { "the partner stops at its range", true, 2, 20.0f, 20.0f, -10.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SimSession sim (false);
        setParam (sim, 2, 5.0f);
        setParam (sim, 3, 0.0f);
        setParam (sim, 4, 0.0f);
        auto panel = build (sim);
        ASSERT_NE (panel, nullptr);
        auto& page = panel->getLimiterTab();
        setParam (sim, 4, c.linkOn ? 1.0f : 0.0f);
        // This holds for the rows with Link off too: the reference is already taken when the page
        // is built.
        EXPECT_EQ (page.getInputReference(), 5.0);
        auto& knob = page.knob (c.moved == 2 ? LimiterTab::inputGain : LimiterTab::outputGain);
        // Moves the knob as a user would. The synchronous notification runs the linking inside
        // this call, so the results can be read without pumping.
        knob.setValue (c.to, juce::sendNotificationSync);
        auto& in = page.knob (LimiterTab::inputGain);
        auto& out = page.knob (LimiterTab::outputGain);
        EXPECT_NEAR (in.getValue(), c.input, 1.0e-4);
        EXPECT_NEAR (out.getValue(), c.output, 1.0e-4);
        // The partner's parameter follows what its knob shows.
        EXPECT_NEAR (valueOf (sim, 2), c.input, 1.0e-4);
        EXPECT_NEAR (valueOf (sim, 3), c.output, 1.0e-4);
    }
}

TEST_F (BmLim2Test, LinkReferencesAreTakenWhenLinkIsSwitchedOn)
{
    SimSession sim (false);
    setParam (sim, 2, 5.0f);
    setParam (sim, 3, 0.0f);
    setParam (sim, 4, 1.0f);
    auto panel = build (sim);
    ASSERT_NE (panel, nullptr);
    auto& page = panel->getLimiterTab();
    page.knob (LimiterTab::inputGain).setValue (7.0, juce::sendNotificationSync);
    ASSERT_NEAR (page.knob (LimiterTab::outputGain).getValue(), -2.0, 1.0e-4);
    // The marker key is the input gain plus 3 dB in hundredths: (7 + 3) * 100 = 1000.
    EXPECT_EQ (panel->inMeter (0).getMarkerKey(), 1000);
    page.knob (LimiterTab::outputGain).setValue (1.0, juce::sendNotificationSync);
    // Measured from the references, not from the last positions: Output is 1 above its reference
    // 0, so Input is 1 below its reference 5.
    EXPECT_NEAR (page.knob (LimiterTab::inputGain).getValue(), 4.0, 1.0e-4);
    EXPECT_EQ (panel->inMeter (0).getMarkerKey(), 1000) << "a linked move of Output Gain leaves the marker";

    // Off: the gains move alone and the references stay; on again: new references.
    setParam (sim, 4, 0.0f);
    page.knob (LimiterTab::inputGain).setValue (10.0, juce::sendNotificationSync);
    EXPECT_EQ (page.getInputReference(), 5.0);
    setParam (sim, 4, 1.0f);
    // Switching Link on takes the gains as they stand now, 10 and 1, as the new zero points for
    // later moves.
    EXPECT_NEAR (page.getInputReference(), 10.0, 1.0e-4);
    EXPECT_NEAR (page.getOutputReference(), 1.0, 1.0e-4);
}

TEST_F (BmLim2Test, ClipperPageEnablesAndReadouts)
{
    for (bool clipperOn : { false, true })
    {
        SimSession sim (false);
        setParam (sim, 28, clipperOn ? 1.0f : 0.0f);
        auto panel = build (sim);
        ASSERT_NE (panel, nullptr);
        auto& page = panel->getClipperTab();
        for (juce::Component* c : { (juce::Component*) &page.mixKnob(), (juce::Component*) &page.mixValueLabel(),
                                    (juce::Component*) &page.trimKnob(), (juce::Component*) &page.saturationButton(),
                                    (juce::Component*) &page.hardClipButton() })
        {
            // Each widget is checked as built, then after a switch, and the control is put back so
            // that the next widget again starts from the state it was built in.
            EXPECT_EQ (c->isEnabled(), clipperOn) << "built with Clipper " << clipperOn;
            setParam (sim, 28, clipperOn ? 0.0f : 1.0f);
            EXPECT_EQ (c->isEnabled(), ! clipperOn) << "after switching Clipper";
            setParam (sim, 28, clipperOn ? 1.0f : 0.0f);
        }
    }

    SimSession sim (false);
    auto panel = build (sim);
    ASSERT_NE (panel, nullptr);
    auto& page = panel->getClipperTab();
    // The unit's mix starts at 1; the list's first entry is for 0.
    EXPECT_EQ (page.mixText (0), "0.0 ms");
    // The label shows a time looked up for the step, while the knob's own text is a percentage.
    // Step 100 has words instead of a time, and steps outside 0 to 100 give an empty text.
    for (auto [mix, text] : { std::pair { 1.0f, "0.1 ms" }, { 50.0f, "37.5 ms" }, { 99.0f, "150.0 ms" },
                              { 100.0f, "CLIP ONLY" }, { 10.0f, "1.3 ms" } })
    {
        setParam (sim, 29, mix);
        ASSERT_TRUE (pumpUntil ([&] { return page.mixValueLabel().getText() == text; }, failAfterMs))
            << mix << " shows " << page.mixValueLabel().getText();
    }
    EXPECT_TRUE (page.mixKnob().getTextFromValue (50.0).endsWith (" %"));
    EXPECT_EQ (page.mixText (101), "");
    EXPECT_EQ (page.mixText (-1), "");
    const auto before = page.mixValueLabel().getText();
    setParam (sim, 30, 3.0f);
    // To show that nothing changes, the test first lets the posted messages run; otherwise a late
    // label update would go unnoticed.
    ASSERT_TRUE (rkw::test::pumpPosted (failAfterMs));
    EXPECT_EQ (page.mixValueLabel().getText(), before) << "Trim changes no label";
}

// Follows each control from its widget to the rack, then checks that loading a state sends one
// message for the whole set and none for single controls.
TEST_F (BmLim2Test, EveryControlReachesTheRackAndALoadSendsOneControlsMessage)
{
    SimSession sim;
    ASSERT_NE (sim.unit(), nullptr);
    const auto& list = params (sim);
    ASSERT_EQ ((int) list.size(), numControls);
    auto panel = build (sim, unitWith ({}));
    ASSERT_NE (panel, nullptr);
    // Whatever building the panel has sent is flushed and forgotten first, so that the records
    // hold only what the loop below causes.
    ASSERT_TRUE (sim.flush());
    sim.sim().clearRecords();

    // Every control of the list is a widget of the panel or of one of its pages.
    for (int i = 0; i < numControls; ++i)
    {
        // Each widget carries its parameter's id as component id; that is what ties the two
        // together here.
        auto* widget = rkw::test::findByComponentID (*panel, list[(size_t) i]->getParameterID());
        ASSERT_NE (widget, nullptr) << "control " << i;
        if (auto* b = dynamic_cast<juce::Button*> (widget))
            b->setToggleState (! b->getToggleState(), juce::sendNotificationSync);
        else if (auto* s = dynamic_cast<juce::Slider*> (widget))
            s->setValue (s->getValue() > s->getMinimum() ? s->getMinimum() : s->getMaximum(), juce::sendNotificationSync);
        else if (auto* m = dynamic_cast<juce::ComboBox*> (widget))
            m->setSelectedItemIndex (m->getSelectedItemIndex() == 0 ? 1 : 0, juce::sendNotificationSync);
        else
            ADD_FAILURE() << "control " << i << " is no control";
    }
    // Changes wait in the panel before they are sent, so it has to run empty before the session is
    // flushed.
    ASSERT_TRUE (pumpUntil ([&] { return ! panel->hasPendingChanges(); }, failAfterMs));
    ASSERT_TRUE (sim.flush());
    // One control may be sent more than once, because a radio partner or a linked gain moves it
    // again. Only the last value counts, and it must match the parameter as it now stands.
    std::map<int, float> last;
    for (auto& m : sim.received (Id::SET_CONTROL))
    {
        EXPECT_EQ (m->set_control().equip_id(), limiterUnit);
        last[m->set_control().control_index()] = m->set_control().value();
    }
    ASSERT_EQ ((int) last.size(), numControls);
    for (auto [index, value] : last)
        EXPECT_NEAR (value, valueOf (sim, index), 1.0e-4) << "control " << index;

    sim.sim().clearRecords();
    panel->loadState (nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return ! sim.received (Id::CONTROLS).empty(); }, failAfterMs));
    ASSERT_TRUE (sim.flush());
    EXPECT_EQ (sim.received (Id::CONTROLS).size(), 1u);
    EXPECT_EQ (sim.received (Id::CONTROLS)[0]->controls().controls_size(), numControls);
    EXPECT_TRUE (sim.received (Id::SET_CONTROL).empty());

    // A preset from outside with ids the unit does not have: those entries are
    // skipped and logged, the rest is loaded.
    sim.sim().clearRecords();
    juce::XmlElement preset ("Preset");
    // 33 is one past the last index, and of the five ids only 2 names a control of this unit.
    for (auto id : { "33", "-1", "x", "", "2" })
    {
        auto* child = preset.createNewChildElement ("PARAM");
        child->setAttribute ("id", id);
        child->setAttribute ("value", "0.5");
    }
    panel->loadState (&preset);
    ASSERT_TRUE (pumpUntil ([&] { return ! sim.received (Id::CONTROLS).empty(); }, failAfterMs));
    ASSERT_TRUE (sim.flush());
    ASSERT_EQ (sim.received (Id::CONTROLS).size(), 1u);
    const auto& entries = sim.received (Id::CONTROLS)[0]->controls();
    ASSERT_EQ (entries.controls_size(), 1);
    EXPECT_EQ (entries.controls (0).control_index(), 2);
    // Values in a preset are on the 0 to 1 scale, so 0.5 arrives as 10 in the units of control 2.
    EXPECT_NEAR (entries.controls (0).value(), 10.0f, 1.0e-4);
    EXPECT_TRUE (sim.received (Id::SET_CONTROL).empty());
    EXPECT_GE (sim.log().countContaining ("entry skipped"), 4);
}

TEST_F (BmLim2Test, AListOneShortFailsInThePageThatBindsTheMissingControl)
{
    SimSession sim (false);
    const auto& full = params (sim);
    auto unit = unitWith ({});
    for (size_t length : { size_t { 0 }, size_t { 1 }, size_t { 2 }, size_t { 14 }, size_t { 15 }, size_t { 27 },
                           size_t { 28 }, size_t { 32 } })
    {
        // A list of length n holds controls 0 to n - 1, so the first one missing is control n.
        // Length 15 ends just before Color (15) and length 28 just before Clipper (28). The
        // factory must answer with null, not with a half-bound panel.
        const rkw::AudioParameter::ParameterList shorter (full.begin(), full.begin() + (long) length);
        EXPECT_EQ (PanelFactory::create ({ sim.session(), unit, shorter, nullptr, nullptr }), nullptr) << length;
    }
    // The full list with the same unit works, which shows that the failures above come from the
    // length alone.
    EXPECT_NE (PanelFactory::create ({ sim.session(), unit, full, nullptr, nullptr }), nullptr);
}

TEST_F (BmLim2Test, EveryPageIsRenderedAndDestroyedWhileShown)
{
    const char* names[] = { "bm_lim2_color", "bm_lim2_limiter", "bm_lim2_clipper" };
    for (int page = 0; page < 3; ++page)
    {
        SimSession sim (false);
        setParam (sim, 15, 1.0f);
        setParam (sim, 28, 1.0f);
        auto unit = unitWith ({ -3, 1, -6, 0, -1, 0, -2, 0, 3, 6 });
        auto panel = build (sim, unit);
        ASSERT_NE (panel, nullptr);
        // Thirty calls let the bars fall some way and outlast the 20 calls of peak hold, so the
        // picture shows bars and peak lines apart.
        for (int i = 0; i < 30; ++i)
            panel->updateMeters();
        panel->getTabs().setCurrentTabIndex (page);
        const auto image = PanelInspector::render (*panel);
        EXPECT_FALSE (rkw::test::isBlank (image));
        rkw::test::savePicture (image, names[page]);
        // Destroyed with this page in front (under ASan: nothing is used after it goes).
        panel.reset();
        // The parameter outlives the panel. A listener that the page had left behind would be
        // called here, on an object that is gone.
        setParam (sim, 1, 1.0f);
    }
}
