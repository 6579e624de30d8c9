/*
 * Exercises nine equipment panels by building each one through PanelFactory against a simulated
 * session and comparing its widgets with tables of expected values. Most tests use the PanelB2
 * fixture, which makes a unit, gets its panel and then drives it by clicks, slider changes or
 * parameter writes. Effects that run inside the call are checked at once, while those that travel
 * through the message queue are waited for with pumpUntil. Panels of one model built in the same
 * test are bound to the same instance name in the session, so the tests set the starting values
 * they depend on. The last test stands outside the fixture and follows a button press as far as
 * the message the simulated rack receives.
 */
#include "API_2500P.h"
#include "DualTitleComp.h"
#include "EquipmentPanels.h"
#include "Indicator.h"
#include "LED.h"
#include "MessagePump.h"
#include "PanelFactory.h"
#include "PanelSheet.h"
#include "PanelTestSupport.h"
#include "SimSession.h"

#include "PanelFixture.h"

#include <gtest/gtest.h>

#include <limits>

using rkw::test::pumpUntil;
using rkw::test::SimSession;
using Id = ClientAudio::msg_base;

namespace
{
// NaN and the infinities are fed in as meter readings, because converting them to an integer or a
// frame number needs a defined outcome; the meter table expects the resting frame 0 for them.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The test of the shortened parameter list walks this whole array, so a model added here must also
// have parameters in the fixture's session under its name followed by "_1".
const char* const codesOfThisSet[] = { "ELY_XMAX", "UA_2_1176", "AS_ECOMP", "RND_OPFET", "LOOP_SA",
                                       "API_2500P", "CHAND_CB",  "WA_T805",  "BIN_603M" };

// Units of a chosen instance; the rest is the common ground.
struct PanelB2 : rkw::test::PanelFixture
{
    // A unit of the model, instance `instance`, whose readings are the given values.
    static std::shared_ptr<rkw::Equip> unitWith (const char* code, const std::vector<double>& readings,
                                                 int instance = 1)
    {
        // The short name has to match the instance name under which the session keeps its
        // parameters: model RND_OPFET with instance 2 becomes "RND_OPFET_2". The id moves with the
        // instance too, 6 for the first and 7 for the second, so the two units of a dual slot stay
        // distinct.
        ClientAudio::equip_info info;
        info.set_equip_id (5 + instance);
        info.set_model (code);
        info.set_short_name ((juce::String (code) + "_" + juce::String (instance)).toStdString());
        // The unit announces exactly as many indicators as there are readings. A list shorter than
        // the panel's set of meters therefore shows how the panel treats indicators the unit does
        // not have.
        info.set_num_indicators ((int) readings.size());
        auto unit = std::make_shared<rkw::Equip> (info, false);
        for (size_t i = 0; i < readings.size(); ++i)
            unit->setIndicatorValue ((int) i, readings[i]);
        return unit;
    }

    // Returns null when the factory makes no panel, so callers assert on the result before using
    // it. The unit is always instance 1, which is why the tests look up parameters under names
    // ending in "_1".
    std::unique_ptr<EquipComp> build (const char* code, const std::vector<double>& readings = {})
    {
        auto panel = PanelFactory::create (sim.session(), unitWith (code, readings));
        if (panel != nullptr)
        {
            // The panel gets its own natural size, so the pixel positions expected by the step
            // button test are in unscaled panel coordinates.
            panel->setSize (panel->getPanelWidth(), panel->getPanelHeight());
            panel->setVisible (true);
        }
        return panel;
    }



    // The control index a widget of the panel is bound to, or -1.
    static int controlOf (const EquipComp& panel, const juce::Component* widget)
    {
        // The reference is taken without a null check, so the panel passed in must have a sheet.
        const auto& sheet = *panel.getSheet();
        for (size_t w = 0; w < sheet.size(); ++w)
            if (&sheet.component (w) == widget)
                return sheet.widget (w).row.control;
        return -1;
    }
};

}

TEST_F (PanelB2, MeterReadingsShowTheirFramesFromConstructionOrFromTheFirstUpdate)
{
    struct Case
    {
        const char* code;
        std::vector<double> readings;
        // One frame per indicator of the panel, in order, not per reading. The vectors are
        // compared whole, so a wrong number of indicators fails as well as a wrong frame.
        std::vector<int> atConstruction, afterUpdate;
    };
    // Bit mask meters show the highest set bit, counted from 1: on BIN_603M 1024 is bit 10 and
    // gives frame 11, while 1048576 is bit 20, past the last segment, and gives 0. Fractions are
    // dropped first, so 2.9 acts as 2. The last two ELY_XMAX indicators follow another scale than
    // its first four: 3 gives frame 2 on the second but frame 1 on the sixth. Needle meters spread
    // 0 to 1 over frames 0 to 89 and clamp outside it, so 1.7 gives 89 and -1.0 gives 0.
    const Case cases[] = {
        // Eight segments on eight frames: bit 4 shows the same frame as bit 3, bit 8 lies outside.
        { "ELY_XMAX", { 16, 8, 255, 256, 2, 4 }, { 0, 0, 0, 0, 0, 0 }, { 4, 4, 7, 0, 1, 2 } },
        { "ELY_XMAX", { 1, 3, 127, 0.9, 1, 3 }, { 0, 0, 0, 0, 0, 0 }, { 1, 2, 6, 0, 1, 1 } },
        // Beyond 32 bits only the low bits count: 1e300 saturates to the largest 64-bit
        // value a double holds, whose low ten bits are clear.
        { "ELY_XMAX", { notANumber, infinity, -infinity, 1e300 }, { 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0, 0 } },
        { "ELY_XMAX", { 4294967297.0, 4294967424.0, 2147483648.0 + 4, -4294967295.0, 17179869188.0, 4294967298.0 },
          { 0, 0, 0, 0, 0, 0 }, { 1, 7, 3, 1, 2, 1 } },
        { "UA_2_1176", { 0.5 }, { 45, 0 }, { 45, 0 } },   // one reading: the right meter rests
        { "UA_2_1176", { 1.0, 0.25 }, { 89, 22 }, { 89, 22 } },
        { "AS_ECOMP", { 0.5 }, { 45 }, { 45 } },          // read at construction
        { "AS_ECOMP", { 2.0 }, { 89 }, { 89 } },
        { "AS_ECOMP", {}, { 0 }, { 0 } },
        // FET, Opto and Output bit masks, then the three-stage input lamp.
        { "RND_OPFET", { 5, 128, 255, 0.48 }, { 0, 0, 0, 0 }, { 3, 8, 8, 0 } },
        { "RND_OPFET", { 256, 0.9, 1, 0.5 }, { 0, 0, 0, 0 }, { 0, 0, 1, 1 } },
        { "RND_OPFET", { notANumber, -infinity, 1e300, 0.97 }, { 0, 0, 0, 0 }, { 0, 0, 8, 2 } },
        { "RND_OPFET", { 7 }, { 0, 0, 0, 0 }, { 3, 0, 0, 0 } },   // the rest are missing
        { "LOOP_SA", { 0.48, 0.49, 1.0, notANumber }, { 0, 0, 0, 0 }, { 0, 1, 1, 0 } },
        { "LOOP_SA", { 0.95 }, { 0, 0, 0, 0 }, { 1, 0, 0, 0 } },
        { "API_2500P", { 0.5, 1.7 }, { 0, 0 }, { 45, 89 } },
        { "API_2500P", { -1.0 }, { 0, 0 }, { 0, 0 } },
        { "WA_T805", { 0, 1 }, { 0, 0 }, { 0, 1 } },
        { "WA_T805", { 2, 3 }, { 0, 0 }, { 2, 2 } },
        { "WA_T805", { 8, 15 }, { 0, 0 }, { 4, 4 } },
        { "WA_T805", { 16, 2.9 }, { 0, 0 }, { 0, 2 } },
        { "BIN_603M", { 1 }, { 0 }, { 1 } },
        { "BIN_603M", { 1024 }, { 0 }, { 11 } },
        { "BIN_603M", { 1048575 }, { 0 }, { 20 } },
        { "BIN_603M", { 1048576 }, { 0 }, { 0 } },
        { "BIN_603M", { notANumber }, { 0 }, { 0 } },
    };
    for (const auto& c : cases)
    {
        // An empty list has no first reading to name, so -1 takes its place in the trace.
        SCOPED_TRACE (juce::String (c.code) + " " + juce::String (c.readings.empty() ? -1.0 : c.readings[0]));
        auto panel = build (c.code, c.readings);
        ASSERT_NE (panel, nullptr);
        // This must come before updateMeters, since it separates panels that read their meters
        // while being built, such as AS_ECOMP with 45 for 0.5, from those that stay at frame 0
        // until the first update.
        EXPECT_EQ (indicatorFrames (*panel), c.atConstruction);
        panel->updateMeters();
        EXPECT_EQ (indicatorFrames (*panel), c.afterUpdate);
    }
}

TEST_F (PanelB2, OpfetRoutingLampsFollowClicksAndAutomation)
{
    auto panel = build ("RND_OPFET");
    ASSERT_NE (panel, nullptr);
    const auto& sheet = *panel->getSheet();
    // The eight lamps follow the 23 controls in the sheet, so lamp 1 is component 23 and lamp 8 is
    // component 30. The result holds lamp numbers counted from 1, in ascending order.
    const auto litLamps = [&] {
        std::vector<int> lit;
        for (size_t n = 0; n < 8; ++n)
            if (sheet.get<LED> (23 + n).getState())
                lit.push_back ((int) n + 1);
        return lit;
    };
    EXPECT_EQ (litLamps(), (std::vector<int> { 1, 6 })) << "after construction";

    auto& params = sim.session().instanceParams ("RND_OPFET_1");
    struct Case
    {
        bool crossover, flipped, byAutomation;
        std::vector<int> lit;
    };
    // With c for crossover and f for flipped as 0 or 1, the lit pair is 1 + 2c + f and 6 + 2c - f:
    // both on gives 4 and 7, crossover alone gives 3 and 8. Each row changes just one of the two
    // switches from the row before, first by click and then by automation, so each switch is seen
    // to move the lamps in both directions.
    const Case cases[] = {
        { false, true, false, { 2, 5 } }, { true, true, false, { 4, 7 } },  { true, false, false, { 3, 8 } },
        { false, false, false, { 1, 6 } }, { false, true, true, { 2, 5 } }, { true, true, true, { 4, 7 } },
        { true, false, true, { 3, 8 } },   { false, false, true, { 1, 6 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.crossover) + juce::String ((int) c.flipped) + juce::String ((int) c.byAutomation));
        if (c.byAutomation)
        {
            // A parameter write reaches the buttons and lamps by way of the message loop, hence
            // the wait below. The click branch needs none, because its synchronous notification
            // has updated the lamps before setToggleState returns.
            params.at (10)->setValueNotifyingHost (c.crossover ? 1.0f : 0.0f);
            params.at (12)->setValueNotifyingHost (c.flipped ? 1.0f : 0.0f);
            EXPECT_TRUE (pumpUntil ([&] { return litLamps() == c.lit; }, rkw::test::failAfterMs));
        }
        else
        {
            button (*panel, 10).setToggleState (c.crossover, juce::sendNotificationSync);
            button (*panel, 12).setToggleState (c.flipped, juce::sendNotificationSync);
            EXPECT_EQ (litLamps(), c.lit);
        }
    }
}

TEST_F (PanelB2, OpfetFetGritTakesTheFetFilterOutOfUseAndOptoGritDoesNot)
{
    auto panel = build ("RND_OPFET");
    ASSERT_NE (panel, nullptr);
    auto& fetFilter = button (*panel, 4);
    auto& optoFilter = button (*panel, 16);
    // The filter is switched on first, so that the checks in the loop can tell being disabled from
    // being switched off: neither the button nor its parameter may lose the value 1.
    fetFilter.setToggleState (true, juce::sendNotificationSync);
    struct Case
    {
        int grit;
        bool on, fetFilterEnabled;
    };
    // Control 8 is the FET grit and 20 the Opto grit. Each is switched on and off again, so the
    // FET filter is back in use when the automation step after the loop starts and its wait sees a
    // real change.
    const Case cases[] = { { 8, true, false }, { 8, false, true }, { 20, true, true }, { 20, false, true } };
    for (const auto& c : cases)
    {
        button (*panel, c.grit).setToggleState (c.on, juce::sendNotificationSync);
        EXPECT_EQ (fetFilter.isEnabled(), c.fetFilterEnabled) << c.grit << " " << c.on;
        EXPECT_TRUE (optoFilter.isEnabled());
        EXPECT_TRUE (fetFilter.getToggleState()) << "the filter keeps its state";
        EXPECT_EQ (sim.session().instanceParams ("RND_OPFET_1").at (4)->getValue(), 1.0f);
    }
    sim.session().instanceParams ("RND_OPFET_1").at (8)->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (pumpUntil ([&] { return ! fetFilter.isEnabled(); }, rkw::test::failAfterMs)) << "automation";
}

TEST_F (PanelB2, OpfetDualSlotPairsEachControlWithItsNamesake)
{
    // The second instance must have parameters in the session, or the right half of the dual slot
    // would have nothing to bind to.
    ASSERT_FALSE (sim.session().instanceParams ("RND_OPFET_2").empty());
    DualTitleComp dual (0, sim.session(), unitWith ("RND_OPFET", {}, 1), unitWith ("RND_OPFET", {}, 2), false);
    dual.setSize (1280, 433);
    auto* left = dual.getLeftPanel();
    auto* right = dual.getRightPanel();
    ASSERT_TRUE (left != nullptr && right != nullptr);
    // Neither unit has pairs within itself, so the pairs checked below come from joining the two
    // panels.
    EXPECT_TRUE (left->getSliderLinks().empty() && left->getButtonLinks().empty());

    // Together the two lists cover controls 0 to 22 once each. The pairs are expected in ascending
    // control order, sliders and buttons apart, and the sizes are asserted first so that indexing
    // by i stays in range.
    const std::vector<int> sliders = { 0, 1, 3, 5, 6, 9, 11, 13, 15, 17, 18, 21, 22 };
    const std::vector<int> buttons = { 2, 4, 7, 8, 10, 12, 14, 16, 19, 20 };
    ASSERT_EQ (dual.getSliderPairs().size(), sliders.size());
    ASSERT_EQ (dual.getButtonPairs().size(), buttons.size());
    for (size_t i = 0; i < sliders.size(); ++i)
    {
        EXPECT_EQ (controlOf (*left, dual.getSliderPairs()[i].a), sliders[i]) << i;
        EXPECT_EQ (controlOf (*right, dual.getSliderPairs()[i].b), sliders[i]) << i;
    }
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        EXPECT_EQ (controlOf (*left, dual.getButtonPairs()[i].a), buttons[i]) << i;
        EXPECT_EQ (controlOf (*right, dual.getButtonPairs()[i].b), buttons[i]) << i;
    }

    // Linked in Absolute mode, Flip on the left flips the right unit and its lamps.
    ASSERT_EQ (dual.getLinkMode(), EquipComp::linkAbsolute);
    // Flip without crossover lights lamps 2 and 5, which are sheet components 24 and 27. They are
    // checked as soon as the right button has turned, because they change along with it.
    button (*left, 12).setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (pumpUntil ([&] { return button (*right, 12).getToggleState(); }, rkw::test::failAfterMs));
    EXPECT_TRUE (right->getSheet()->get<LED> (24).getState() && right->getSheet()->get<LED> (27).getState());
}

TEST_F (PanelB2, Api2500pStepButtonsWalkTheirSelectorsRound)
{
    auto panel = build ("API_2500P");
    ASSERT_NE (panel, nullptr);
    auto& api = dynamic_cast<API_2500P&> (*panel);
    struct Case
    {
        size_t step;
        int selector;
        std::vector<double> walk;
        juce::Point<int> at;
    };
    // Each walk starts from 0 and ends with the wrap back to it, so its length is the number of
    // positions: selector 9 has four and selector 7 has two.
    const Case cases[] = {
        { 0, 5, { 1, 2, 0 }, { 362, 116 } },    { 1, 6, { 1, 2, 0 }, { 399, 116 } },
        { 2, 7, { 1, 0 }, { 436, 116 } },       { 3, 9, { 1, 2, 3, 0 }, { 479, 43 } },
        { 4, 13, { 1, 2, 0 }, { 665, 60 } },    { 5, 15, { 1, 2, 0 }, { 836, 116 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.step);
        auto& stepButton = api.getStepButton (c.step);
        EXPECT_EQ (stepButton.getPosition(), c.at);
        EXPECT_GT (stepButton.getWidth(), 0);
        auto& selector = slider (*panel, c.selector);
        // The walk lists assume this start, whatever value the instance's parameter had before.
        selector.setValue (0.0, juce::sendNotificationSync);
        for (double expected : c.walk)
        {
            // triggerClick only posts the click, so the new value appears once messages are
            // pumped. Waiting for each value before the next press keeps the steps in order and
            // catches a skipped position.
            stepButton.triggerClick();
            EXPECT_TRUE (pumpUntil ([&] { return selector.getValue() == expected; }, rkw::test::failAfterMs))
                << expected;
        }
        // Each step button lies just before its selector in the child order.
        EXPECT_EQ (panel->getIndexOfChildComponent (&stepButton) + 1, panel->getIndexOfChildComponent (&selector));
    }
    // A second layout pass must not move the step buttons, and the child count shows that it adds
    // or removes nothing either.
    panel->resized();
    EXPECT_EQ (api.getStepButton (3).getPosition(), juce::Point<int> (479, 43)) << "layout leaves them alone";
    EXPECT_EQ (panel->getNumChildComponents(), 24);

    // Gain Type and In flip with a click of their own.
    for (int control : { 10, 12 })
    {
        // These two are sliders with only the values 0 and 1, so the expected result of a press is
        // 1 minus the value before, whichever of the two the panel started with.
        auto& s = slider (*panel, control);
        const double before = s.getValue();
        s.mouseDown (rkw::test::mouseEventFor (s, juce::ModifierKeys::leftButtonModifier));
        EXPECT_TRUE (pumpUntil ([&] { return s.getValue() == 1.0 - before; }, rkw::test::failAfterMs)) << control;
    }
}

TEST_F (PanelB2, ChildOrderOfTheEcompPutsSidechainAfterTheButtons)
{
    auto panel = build ("AS_ECOMP");
    ASSERT_NE (panel, nullptr);
    const auto& sheet = *panel->getSheet();
    // Entries are sheet positions listed in child order, back to front: component 9 comes after 10
    // and 11 although the sheet lists it before them. Reordering children changes which widget is
    // painted on top and which gets the mouse where they overlap.
    const int order[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 9, 12 };
    ASSERT_EQ (panel->getNumChildComponents(), 13);
    for (int z = 0; z < 13; ++z)
        EXPECT_EQ (panel->getChildComponent (z), &sheet.component ((size_t) order[z])) << z;
}

TEST_F (PanelB2, LinkCasesOfTheTwoChannelPanels)
{
    struct Case
    {
        const char* code;
        int mode;
        int left, right;
        // The left control starts from 0 in every case, so under linkRelative the distance kept
        // equals rightBefore: from 0 and 2, moving the left one to 3 takes the right one to 5.
        double rightBefore, leftTo, rightAfter;   // for buttons 0/1 as off/on
    };
    // Partner indices come from no common offset: they lie 7 apart on UA_2_1176 and 6 apart on
    // LOOP_SA, while CHAND_CB pairs 13 with 31 but 16 with 20 and 0 with 34.
    const Case cases[] = {
        { "UA_2_1176", EquipComp::linkAbsolute, 5, 12, 1, 3, 3 },    // Ratio
        { "UA_2_1176", EquipComp::linkRelative, 5, 12, 2, 3, 5 },    // keeps its distance of 2
        { "UA_2_1176", EquipComp::linkNone, 5, 12, 1, 3, 1 },
        { "UA_2_1176", EquipComp::linkAbsolute, 4, 11, 0, 1, 1 },    // Meter Sel
        { "CHAND_CB", EquipComp::linkAbsolute, 13, 31, 0, 14, 14 },  // Treble Gain
        { "CHAND_CB", EquipComp::linkAbsolute, 16, 20, 0, 7, 7 },    // Output
        { "CHAND_CB", EquipComp::linkAbsolute, 0, 34, 0, 4, 4 },     // High Pass
        { "CHAND_CB", EquipComp::linkAbsolute, 12, 30, 0, 8, 8 },    // Treble Freq
        { "LOOP_SA", EquipComp::linkAbsolute, 4, 10, 0, 1, 1 },      // Dry, whole range
        { "LOOP_SA", EquipComp::linkNone, 4, 10, 0, 1, 0 },
        { "WA_T805", EquipComp::linkAbsolute, 2, 6, 0, 1, 1 },       // HF, whole range
        { "WA_T805", EquipComp::linkRelative, 2, 6, 0.5, 0.25, 0.75 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.code) + " " + juce::String (c.left) + " mode " + juce::String (c.mode));
        auto panel = build (c.code);
        ASSERT_NE (panel, nullptr);
        auto& moved = slider (*panel, c.left);
        auto& partner = slider (*panel, c.right);
        // Continuous knobs take the case's values as fractions of their range.
        const bool stepped = moved.getInterval() >= 1.0;
        const auto valueOf = [&] (juce::Slider& s, double v) {
            return stepped ? v : s.getMinimum() + v * (s.getMaximum() - s.getMinimum());
        };
        // Linking is off while both start values are set, otherwise moving one would drag the
        // other. Posted changes are then run before the mode is switched, so that linkRelative
        // takes its distance from settled values.
        panel->setLinkMode (EquipComp::linkNone);
        moved.setValue (valueOf (moved, 0), juce::sendNotificationSync);
        partner.setValue (valueOf (partner, c.rightBefore), juce::sendNotificationSync);
        rkw::test::pumpPosted (rkw::test::failAfterMs);
        panel->setLinkMode (c.mode);   // Relative keeps the distance they have now
        rkw::test::pumpPosted (rkw::test::failAfterMs);
        moved.setValue (valueOf (moved, c.leftTo), juce::sendNotificationSync);
        const double expected = valueOf (partner, c.rightAfter);
        if (c.mode == EquipComp::linkNone)
        {
            // The unlinked partner already has the expected value, so waiting for it would succeed
            // at once and prove nothing. Running the posted messages first gives an unwanted
            // change the chance to show.
            rkw::test::pumpPosted (rkw::test::failAfterMs);
            EXPECT_EQ (partner.getValue(), expected);
        }
        else
            EXPECT_TRUE (pumpUntil ([&] { return std::abs (partner.getValue() - expected) < 1e-6; },
                                    rkw::test::failAfterMs))
                << partner.getValue() << " for " << expected;
    }
}

TEST_F (PanelB2, LinkedSwitchesOfTheTwoChannelPanels)
{
    struct Case
    {
        const char* code;
        bool clickStepped;   // a SwitchDiscrete stepped by clicks
        int left, right;
    };
    // The first flag picks the way a control is driven: sliders with three positions take mouse
    // presses, plain buttons take toggle changes.
    const Case cases[] = {
        { "LOOP_SA", false, 2, 8 },    // Lo Safe
        { "LOOP_SA", false, 1, 7 },    // Process
        { "CHAND_CB", false, 17, 18 }, // In
        { "CHAND_CB", false, 2, 19 },  // Bass Shelf/Bell
        { "CHAND_CB", true, 5, 23 },   // Bass Q
        { "CHAND_CB", true, 14, 32 },  // Treble Q
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.code) + " " + juce::String (c.left));
        auto panel = build (c.code);
        ASSERT_NE (panel, nullptr);
        panel->setLinkMode (EquipComp::linkAbsolute);
        if (c.clickStepped)
        {
            auto& q = slider (*panel, c.left);
            auto& partner = slider (*panel, c.right);
            // Let the partner's echo of this change come through before the first click.
            q.setValue (0.0, juce::sendNotificationSync);
            rkw::test::pumpPosted (rkw::test::failAfterMs);
            ASSERT_EQ (partner.getValue(), 0.0);
            // Three positions, so the third press wraps from 2 to 0 and the partner has to wrap
            // with it.
            for (double expected : { 1.0, 2.0, 0.0 })
            {
                q.mouseDown (rkw::test::mouseEventFor (q, juce::ModifierKeys::leftButtonModifier));
                EXPECT_TRUE (pumpUntil ([&] { return q.getValue() == expected && partner.getValue() == expected; },
                                        rkw::test::failAfterMs));
                // Both values are checked again after the queue has run, because a late echo from
                // the partner could push the pair back after they had agreed for a moment.
                rkw::test::pumpPosted (rkw::test::failAfterMs);
                EXPECT_TRUE (q.getValue() == expected && partner.getValue() == expected)
                    << expected << ": " << q.getValue() << " / " << partner.getValue() << " of " << q.getMaximum();
            }
        }
        else
        {
            auto& moved = button (*panel, c.left);
            auto& partner = button (*panel, c.right);
            // Ending with off after on means the moved button really changes at least once,
            // whatever state it started in.
            for (bool on : { true, false })
            {
                moved.setToggleState (on, juce::sendNotificationSync);
                EXPECT_TRUE (pumpUntil ([&] { return partner.getToggleState() == on; }, rkw::test::failAfterMs)) << on;
            }
        }
    }
    auto loop = build ("LOOP_SA");
    ASSERT_NE (loop, nullptr);
    // The pair counts catch a link that is missing or made twice, which the sample of pairs in the
    // cases above would not reveal.
    EXPECT_EQ (loop->getSliderLinks().size(), 3u);
    EXPECT_EQ (loop->getButtonLinks().size(), 3u);
    auto curveEq = build ("CHAND_CB");
    ASSERT_NE (curveEq, nullptr);
    EXPECT_EQ (curveEq->getSliderLinks().size(), 15u);
    EXPECT_EQ (curveEq->getButtonLinks().size(), 3u);
    EXPECT_EQ (curveEq->getSliderLinks().back().a, &slider (*curveEq, 16)) << "Output is the last slider pair";
}

TEST_F (PanelB2, Bin603mEchoAndRecExcludeEachOtherAndTheirParametersFollow)
{
    auto panel = build ("BIN_603M");
    ASSERT_NE (panel, nullptr);
    auto& params = sim.session().instanceParams ("BIN_603M_1");
    auto& echo = button (*panel, 4);
    auto& rec = button (*panel, 5);
    struct Case
    {
        juce::Button* clicked;
        bool echoOn, recOn;
    };
    // Pressing the button that is already on leaves it on, as in a radio group, so the repeated
    // rows expect the same state again and the pair never ends with both off.
    const Case cases[] = { { &rec, false, true }, { &echo, true, false }, { &echo, true, false },
                           { &rec, false, true }, { &rec, false, true } };
    for (const auto& c : cases)
    {
        c.clicked->triggerClick();
        EXPECT_TRUE (pumpUntil ([&] { return echo.getToggleState() == c.echoOn && rec.getToggleState() == c.recOn; },
                                rkw::test::failAfterMs));
        // The parameters are read with no further pumping, so they must already hold the new
        // values by the time both buttons show them.
        EXPECT_EQ (params.at (4)->getValue(), c.echoOn ? 1.0f : 0.0f);
        EXPECT_EQ (params.at (5)->getValue(), c.recOn ? 1.0f : 0.0f);
    }
    // The playheads are independent.
    const bool first = button (*panel, 0).getToggleState(), second = button (*panel, 1).getToggleState();
    button (*panel, 0).triggerClick();
    button (*panel, 1).triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return button (*panel, 0).getToggleState() != first
                                         && button (*panel, 1).getToggleState() != second; },
                            rkw::test::failAfterMs));
}

TEST_F (PanelB2, AListOneShortFailsAtItsLastControlAndTheFactoryLogsIt)
{
    for (auto* code : codesOfThisSet)
    {
        SCOPED_TRACE (code);
        auto unit = unitWith (code, {});
        const auto& full = sim.session().instanceParams (unit->getInstanceName());
        ASSERT_FALSE (full.empty());
        // Dropping the last parameter makes shorter.size() the index of the first control without
        // one: with 23 parameters the list keeps 22 and control 22 has nothing to bind to. The
        // check for an empty list above is what makes end() - 1 valid.
        const rkw::AudioParameter::ParameterList shorter (full.begin(), full.end() - 1);
        // A new log for each model keeps the count below at one line per failed panel.
        rkw::test::LogLines log;
        std::unique_ptr<EquipComp> panel;
        // The failure has to stay inside the factory: the caller gets a null panel and one log
        // line, not an exception.
        EXPECT_NO_THROW (panel = PanelFactory::create ({ sim.session(), unit, shorter, nullptr, nullptr }));
        EXPECT_EQ (panel, nullptr);
        // The space after the number is part of the match, so that index 2 would not also be found
        // in a line about index 22.
        EXPECT_EQ (log.countContaining ("ERROR, panel factory, no panel for " + juce::String (code) + ": control index "
                                        + juce::String ((int) shorter.size()) + " "),
                   1);
        // The same unit with its full list does give a panel, which shows that the missing
        // parameter alone caused the failure.
        EXPECT_NE (PanelFactory::create ({ sim.session(), unit, full, nullptr, nullptr }), nullptr);
    }
}

// One press of a step button reaches the rack as one SET_CONTROL of its
// selector, with the selector's new value, in the batch that follows.
TEST (PanelB2Wire, OneStepSendsOneSetControlOfItsSelector)
{
    // Without the fixture, the test registers the panels and provides the shared data itself, both
    // before the session starts. Since pack is declared ahead of sim, it is also destroyed after
    // it.
    EquipmentPanels::install();
    rkw::test::ScopedSharedData pack { rkw::test::packSharedData() };
    // Being constexpr, the id can be read inside the scenario lambda, which captures nothing.
    constexpr int equipId = 40;
    SimSession sim { true, [] (rkw::sim::Scenario& scenario) {
                        rkw::sim::Scenario::Unit unit;
                        unit.equipId = equipId;
                        unit.model = "API_2500P";
                        unit.shortName = "API_2500P_1";
                        unit.longName = "API_2500P";
                        unit.numIndicators = 2;
                        scenario.units.push_back (unit);
                    } };
    auto unit = sim.unit (equipId);
    ASSERT_NE (unit, nullptr) << "not granted";
    auto panel = PanelFactory::create (sim.session(), unit);
    ASSERT_NE (panel, nullptr);
    auto& api = dynamic_cast<API_2500P&> (*panel);
    const auto& params = panel->getParams();

    // Collects index and value of the SET_CONTROL messages for this unit, in the order received.
    // The list grows over the whole test, so each case compares it with its size before the press.
    const auto setControlsFor = [&] {
        std::vector<std::pair<int, float>> out;
        for (auto& m : sim.received (Id::SET_CONTROL))
            if (m->set_control().equip_id() == equipId)
                out.push_back ({ m->set_control().control_index(), m->set_control().value() });
        return out;
    };
    struct Case
    {
        size_t step;
        int selector;
    };
    // The expected value is the current one plus 1 with no wrap, so no selector may be at its last
    // position when pressed. Step 3 comes twice to show that a second press sends a message of its
    // own.
    for (const auto& c : { Case { 3, 9 }, Case { 3, 9 }, Case { 2, 7 }, Case { 5, 15 } })
    {
        SCOPED_TRACE (c.step);
        // Changes left from building the panel or from the previous case must be sent and received
        // before counting, or they would be taken for results of this press.
        ASSERT_TRUE (pumpUntil ([&] { return ! panel->hasPendingChanges(); }, rkw::test::failAfterMs));
        ASSERT_TRUE (sim.flush());
        const size_t before = setControlsFor().size();
        auto& selector = PanelB2::slider (*panel, c.selector);
        const double expected = selector.getValue() + 1.0;
        api.getStepButton (c.step).triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return selector.getValue() == expected; }, rkw::test::failAfterMs));
        // The slider shows its new value before the change has gone out, so the test waits for the
        // panel to have nothing pending and then flushes, and only then reads what arrived.
        ASSERT_TRUE (pumpUntil ([&] { return ! panel->hasPendingChanges(); }, rkw::test::failAfterMs));
        ASSERT_TRUE (sim.flush());
        const auto sent = setControlsFor();
        // Exactly one more message is allowed: a second one would mean that the press was sent
        // twice or that another control moved with it.
        ASSERT_EQ (sent.size(), before + 1);
        EXPECT_EQ (sent.back().first, c.selector);
        auto* p = params.at ((size_t) c.selector);
        // The wire carries the value in the parameter's own units, not the 0 to 1 form. It is
        // compared with what the parameter holds now and with the expected position taken through
        // the same conversion both ways, which allows for float rounding.
        EXPECT_NEAR (sent.back().second, p->convertFrom0to1 (p->getValue()), 1e-3);
        EXPECT_NEAR (sent.back().second, p->convertFrom0to1 (p->convertTo0to1 ((float) expected)), 1e-3);
    }
}
