/*
 * Builds front panels for a set of audio units through PanelFactory and checks what they show and
 * how they react: meter frames, lamp states, stacking order, linked controls and buttons that stay
 * inert. Most tests go through build, which makes a unit with chosen meter readings, has the
 * factory create its panel and gives the panel its own size; the tests then move a control or
 * parameter and pump messages until the effect shows. Shared helpers read frames back through the
 * panel's sheet, whose rows tie each widget to a control or a meter reading. The last test works
 * without that fixture, on its own session that holds one unit per table entry, and looks at the
 * messages sent.
 */
#include "AS_XL305R.h"
#include "DualTitleComp.h"
#include "EquipmentPanels.h"
#include "FillLEDIndicator.h"
#include "Indicator.h"
#include "LED.h"
#include "MessagePump.h"
#include "MeterRules.h"
#include "PanelFactory.h"
#include "PanelImages.h"
#include "PanelInspector.h"
#include "PanelSheet.h"
#include "PanelTestSupport.h"
#include "RND_5254.h"
#include "RND_NEWT.h"
#include "SimSession.h"
#include "SliderCustom.h"
#include "SliderDiscrete.h"

#include "PanelFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

using rkw::test::pumpUntil;
using rkw::test::SimSession;
using Id = ClientAudio::msg_base;

namespace
{
// Serves only as an input reading in the tables. It could not be an expected value, since NaN
// compares unequal even to itself.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The models of this set and the instance whose parameter group each panel binds.
struct Model
{
    const char* code;
    const char* instance;
};
// RND_542 is bound to its second instance because the factory returns no panel for the first. The
// order counts too: the wire test hands out consecutive unit ids while walking this table.
const Model modelsOfThisSet[] = { { "ELY_XFILT", "ELY_XFILT_1" }, { "TEG_CREME", "TEG_CREME_1" },
                                  { "TEG_MAG2", "TEG_MAG2_1" },   { "RND_NEWT", "RND_NEWT_1" },
                                  { "HA_ZULU", "HA_ZULU_1" },     { "RND_5254", "RND_5254_1" },
                                  { "MA_ELOPP", "MA_ELOPP_1" },   { "AS_BCOMP", "AS_BCOMP_1" },
                                  { "AS_XL305R", "AS_XL305R_1" }, { "RND_542", "RND_542_2" } };

// Looks up the instance by model code with a linear search; a code outside the table falls back to
// the usual first instance, so "ABC" would give "ABC_1".
juce::String instanceOf (const juce::String& code)
{
    for (const auto& m : modelsOfThisSet)
        if (code == m.code)
            return m.instance;
    return code + "_1";
}

// Units of a chosen instance; the rest is the common ground.
struct PanelB2a : rkw::test::PanelFixture
{
    // Makes a unit without any server message: the description is filled in by hand and the
    // readings are written straight into the unit. An empty instance means the one from the table;
    // tests that need a particular instance, such as the dual slot, pass it.
    static std::shared_ptr<rkw::Equip> unitWith (const juce::String& code, const std::vector<double>& readings,
                                                 const juce::String& instance = {})
    {
        ClientAudio::equip_info info;
        info.set_equip_id (7);
        info.set_model (code.toStdString());
        info.set_short_name ((instance.isEmpty() ? instanceOf (code) : instance).toStdString());
        // The indicator count equals the number of readings, so a short or empty list yields a
        // unit with fewer readings than its panel has meters. Several meter cases rely on this to
        // show that a missing reading gives frame 0.
        info.set_num_indicators ((int) readings.size());
        auto unit = std::make_shared<rkw::Equip> (info, false);
        for (size_t i = 0; i < readings.size(); ++i)
            unit->setIndicatorValue ((int) i, readings[i]);
        return unit;
    }

    std::unique_ptr<EquipComp> build (const juce::String& code, const std::vector<double>& readings = {})
    {
        // The result may be null when the factory refuses the unit, so callers assert on it before
        // dereferencing.
        auto panel = PanelFactory::create (sim.session(), unitWith (code, readings));
        if (panel != nullptr)
        {
            panel->setSize (panel->getPanelWidth(), panel->getPanelHeight());
            panel->setVisible (true);
        }
        return panel;
    }

    // The frames of the indicators fed by meter readings, in sheet order.
    static std::vector<int> meterFrames (const EquipComp& panel)
    {
        // Lamps are Indicators as well, but their rows carry no meter index. Both the cast and the
        // test for a meter of 0 or more are needed to leave lamps and other widgets out.
        std::vector<int> frames;
        const auto& sheet = *panel.getSheet();
        for (size_t w = 0; w < sheet.size(); ++w)
            if (auto* meter = dynamic_cast<Indicator*> (sheet.widget (w).component.get()))
                if (sheet.widget (w).row.meter >= 0)
                    frames.push_back (meter->getCurrentFrame());
        return frames;
    }


    // Takes the parameter by control index, the same number the sheet rows use. The checked at()
    // turns a wrong index into an exception instead of a stray read.
    static juce::RangedAudioParameter& parameter (const EquipComp& panel, int control)
    {
        return *panel.getParams().at ((size_t) control);
    }

    // The frame of the lamp bound to the given control.
    static int lampFrame (const EquipComp& panel, int control)
    {
        const auto& sheet = *panel.getSheet();
        // Stops at the first indicator row bound to the control. The row kind must match as well,
        // because the control's own button or knob can carry the same control number.
        for (size_t w = 0; w < sheet.size(); ++w)
            if (sheet.widget (w).row.kind == PanelSheetRow::indicator && sheet.widget (w).row.control == control)
                return sheet.get<Indicator> (w).getCurrentFrame();
        // No frame has this number, so a control without a lamp cannot pass for one whose lamp is
        // dark at frame 0.
        return -1;
    }
};
}

// Reads each panel's meter frames twice, before and after updateMeters, because models differ in
// whether a reading already shows at construction or only from the first update.
TEST_F (PanelB2a, MetersShowTheirReadingsByTheirOwnRules)
{
    struct Case
    {
        const char* code;
        std::vector<double> readings;
        // All zeros here with other frames after the update marks a model that ignores its
        // readings until updateMeters runs.
        std::vector<int> framesAtConstruction;
        std::vector<int> framesAfterUpdate;
    };
    // Two scales occur. Needles have frames 0 to 89: the reading is clamped to 0..1, multiplied by
    // 89 and rounded, so 0.25 gives 22.25 and frame 22. Strips show the highest set bit of the
    // truncated reading: 5 is binary 101, so frame 3, and 2.9 becomes 2, so frame 2. Bits beyond
    // the strip are ignored, so 256 gives 0 on an eight-step strip, while -1 has all low bits set
    // and gives 8. Peak lamps of RND_5254 light from 0.5. NaN gives 0 throughout.
    const Case cases[] = {
        { "TEG_CREME", { 0.5 }, { 0 }, { 45 } },   // 44.5 rounds away from zero; read only from the first update
        { "TEG_CREME", { 1.0 }, { 0 }, { 89 } },
        { "TEG_CREME", { 1.7 }, { 0 }, { 89 } },
        { "TEG_CREME", { -0.2 }, { 0 }, { 0 } },
        { "TEG_CREME", { notANumber }, { 0 }, { 0 } },
        { "TEG_MAG2", { 1, 0.25 }, { 1, 22 }, { 1, 22 } },   // digital mask, then needle
        { "TEG_MAG2", { 3, 1.5 }, { 2, 89 }, { 2, 89 } },
        { "TEG_MAG2", { 512, 0 }, { 10, 0 }, { 10, 0 } },
        { "TEG_MAG2", { 1023, 0 }, { 10, 0 }, { 10, 0 } },
        { "TEG_MAG2", { 1024, 0 }, { 0, 0 }, { 0, 0 } },   // only bit 10: beyond the strip
        { "TEG_MAG2", { 2.9, notANumber }, { 2, 0 }, { 2, 0 } },
        { "TEG_MAG2", {}, { 0, 0 }, { 0, 0 } },
        { "RND_NEWT", { 1, 6 }, { 0, 0 }, { 1, 3 } },
        { "RND_NEWT", { 128, 255 }, { 0, 0 }, { 8, 8 } },
        { "RND_NEWT", { 256 }, { 0, 0 }, { 0, 0 } },
        { "RND_5254", { 1.0, 0.5, 0.49, 0.49 }, { 0, 0, 0, 0 }, { 89, 1, 44, 0 } },   // meter, peak, meter, peak
        { "RND_5254", { 1.5, 0.6, -1.0, 1.0 }, { 0, 0, 0, 0 }, { 89, 1, 0, 1 } },
        { "MA_ELOPP", { 0.5, 1.5 }, { 45, 89 }, { 45, 89 } },
        { "MA_ELOPP", { -0.2 }, { 0, 0 }, { 0, 0 } },
        { "AS_BCOMP", { 0.25 }, { 22 }, { 22 } },
        { "AS_BCOMP", { 1.2 }, { 89 }, { 89 } },
        { "AS_BCOMP", {}, { 0 }, { 0 } },
        { "AS_XL305R", { 0, 0, 5, 128 }, { 3, 8 }, { 3, 8 } },   // readings 2 and 3 feed the meters
        { "AS_XL305R", { 0, 0, 255, 256 }, { 8, 0 }, { 8, 0 } },
        { "AS_XL305R", { 0, 0, 0.9, -1 }, { 0, 8 }, { 0, 8 } },
        { "RND_542", { 0, 1, 5, 255 }, { 0, 0, 0, 0 }, { 0, 1, 3, 8 } },
        { "RND_542", { 256, -1, notANumber, 1e300 }, { 0, 0, 0, 0 }, { 0, 8, 0, 0 } },
        { "RND_542", { 4294967297.0, 4294967296.0, 2147483648.0, -4294967295.0 }, { 0, 0, 0, 0 }, { 1, 0, 0, 1 } },
    };
    for (const auto& c : cases)
    {
        // The first reading labels the case in a failure message. Indexing an empty vector is
        // undefined, hence the -1 for cases without readings.
        SCOPED_TRACE (juce::String (c.code) + " " + juce::String (c.readings.empty() ? -1.0 : c.readings[0]));
        auto panel = build (c.code, c.readings);
        ASSERT_NE (panel, nullptr);
        // Must come before updateMeters, which would overwrite the frames set by the constructor.
        EXPECT_EQ (meterFrames (*panel), c.framesAtConstruction);
        panel->updateMeters();
        EXPECT_EQ (meterFrames (*panel), c.framesAfterUpdate);
    }
}

TEST (MeterRulesTest, GlowAlphaNeverFallsBelowItsFloorNorOverflowsItsByte)
{
    struct Case
    {
        double reading;
        int alpha;
    };
    // The alpha is the reading times 255, cut to a whole number and held between 102 and 255. So
    // 0.5 gives 127.5 and 127, 0.41 gives 104.55 and 104, and 0.4 lands exactly on the floor of
    // 102. Huge readings must be limited before the conversion to an integer, and NaN ends at the
    // floor.
    const Case cases[] = { { 0.0, 102 },  { 0.4, 102 },        { 0.5, 127 }, { 1.0, 255 }, { 1.01, 255 },
                           { 7.0, 255 },  { 1e300, 255 },      { -1.0, 102 }, { notANumber, 102 },
                           { 0.41, 104 }, { -1e300, 102 } };
    for (const auto& c : cases)
        EXPECT_EQ ((int) MeterRules::alphaWithFloor (c.reading, 102), c.alpha) << c.reading;
}

// Checks that the two glows start fully transparent and then take their alpha from readings 0 and
// 1, the upper glow from the first and the lower from the second.
TEST_F (PanelB2a, Xl305rGlowsAreInvisibleUntilTheFirstUpdateThenFollowTheirReadings)
{
    struct Case
    {
        double upper, lower;
        int upperAlpha, lowerAlpha;
    };
    const Case cases[] = { { 0.0, 0.4, 102, 102 }, { 0.5, 1.0, 127, 255 }, { 3.0, notANumber, 255, 102 } };
    for (const auto& c : cases)
    {
        // Each case needs a fresh panel, since the transparent state exists only before the first
        // updateMeters.
        auto panel = build ("AS_XL305R", { c.upper, c.lower });
        ASSERT_NE (panel, nullptr);
        auto& xl = dynamic_cast<AS_XL305R&> (*panel);
        EXPECT_EQ (xl.getGlow (false).getAlphaByte(), 0);
        EXPECT_EQ (xl.getGlow (true).getAlphaByte(), 0);
        const auto& sheet = *panel->getSheet();
        // Widgets 16 and 17 are the bulbs beneath the glows. They stay switched off at a fixed
        // alpha, so the visible change comes from the glow alone.
        for (size_t w : { (size_t) 16, (size_t) 17 })
        {
            EXPECT_FALSE (sheet.get<LED> (w).getState());
            EXPECT_NEAR (sheet.component (w).getAlpha(), 0.9f, 1.0f / 255.0f);   // kept as a byte
        }
        panel->updateMeters();
        EXPECT_EQ (xl.getGlow (false).getAlphaByte(), c.upperAlpha) << c.upper;
        EXPECT_EQ (xl.getGlow (true).getAlphaByte(), c.lowerAlpha) << c.lower;
        // Each glow lies over its bulb, sized by the shared look.
        EXPECT_TRUE (xl.getGlow (false).isAlwaysOnTop());
        EXPECT_EQ (xl.getGlow (false).getBounds(), juce::Rectangle<int> (102, 58, 10, 10));
        EXPECT_EQ (xl.getGlow (true).getBounds(), juce::Rectangle<int> (102, 174, 10, 10));
        // JUCE paints children in index order, so the higher index puts the glow above its bulb.
        EXPECT_EQ (panel->getIndexOfChildComponent (&xl.getGlow (false)) > panel->getIndexOfChildComponent (&sheet.component (16)),
                   true);
    }
}

// Compares the panel's child list with an expected list of widget numbers. The order decides what
// is painted over what and which child gets a click where two overlap, so a changed order can
// alter a panel even when every position is right.
TEST_F (PanelB2a, ChildOrderDepartsFromCreationOrderWhereTheUnitSaysSo)
{
    struct Case
    {
        const char* code;
        std::vector<int> firstChildren;   // widget numbers; -1 for the panel's own member at that place
    };
    // Numbers are places in the sheet, read from back to front. In AS_BCOMP widget 6 comes before
    // widget 5, so 5 is painted over 6 although it was created first.
    const Case cases[] = {
        { "AS_BCOMP", { 0, 1, 2, 3, 4, 6, 5, 7 } },
        { "ELY_XFILT", { 0, 1, 2, 3, 4, 13, 5, 14, 6, 15, 7, 16, 8, 17, 9, 10, 11, 12 } },
        { "RND_542", { 0, 1, 2, 3, 4, 5, 12, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17 } },
        { "RND_NEWT", { -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 16, 18, 19, 20 } },
        { "RND_5254", { 0, 1, -1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, -1, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23 } },
        { "AS_XL305R", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, -1, 16, -1, 17, 18, 19 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        auto panel = build (c.code);
        ASSERT_NE (panel, nullptr);
        const auto& sheet = *panel->getSheet();
        // Always-on-top children are moved to the end; compare the rest by place.
        std::vector<int> order;
        for (auto* child : panel->getChildren())
        {
            // Stays -1 when the child is no widget of the sheet, which is how the panel's own
            // members appear in the expected lists.
            int number = -1;
            for (size_t w = 0; w < sheet.size(); ++w)
                if (&sheet.component (w) == child)
                    number = (int) w;
            order.push_back (number);
        }
        if (juce::String (c.code) == "AS_XL305R")
        {
            // Both glows were brought to the front after being added in their places.
            std::vector<int> expected (c.firstChildren);
            // Takes out both -1 entries and appends them again at the end: 14, 15, -1, 16, -1, 17,
            // 18, 19 becomes 14, 15, 16, 17, 18, 19, -1, -1. The table can thus keep the places at
            // which the glows were added.
            expected.erase (std::remove (expected.begin(), expected.end(), -1), expected.end());
            expected.push_back (-1);
            expected.push_back (-1);
            EXPECT_EQ (order, expected);
        }
        else
            EXPECT_EQ (order, c.firstChildren);
    }
}

// Covers pairs inside a single panel: which controls pull their partner along, in which link mode,
// and which stay alone although they look like a pair.
TEST_F (PanelB2a, LinkCasesOfTheTwoChannelPanels)
{
    struct Case
    {
        const char* code;
        int mode;
        // Tells whether the two control numbers mean sliders or buttons.
        bool slider;
        // The first number is the control that is moved and the second the one watched, whatever
        // channel they belong to. The MA_ELOPP case 9, 0 moves the right gain and expects the left
        // to follow.
        int left, right;
        bool follows;
    };
    const Case cases[] = {
        { "HA_ZULU", EquipComp::linkAbsolute, true, 1, 5, true },    // Bias
        { "HA_ZULU", EquipComp::linkNone, true, 1, 5, false },
        { "HA_ZULU", EquipComp::linkAbsolute, true, 8, 9, true },    // Tape
        { "RND_5254", EquipComp::linkAbsolute, true, 2, 14, true },  // Threshold
        { "RND_5254", EquipComp::linkAbsolute, false, 11, 9, true }, // Meter Sel R copies to L
        { "RND_5254", EquipComp::linkAbsolute, false, 8, 10, false },// Comp In and Link stay alone
        { "RND_5254", EquipComp::linkAbsolute, false, 10, 8, false },
        { "MA_ELOPP", EquipComp::linkAbsolute, true, 9, 0, true },   // Gain R moves Gain L
        { "MA_ELOPP", EquipComp::linkAbsolute, false, 1, 8, true },  // HPF
        { "MA_ELOPP", EquipComp::linkAbsolute, false, 4, 5, false }, // Meter Select, Link
        { "AS_XL305R", EquipComp::linkAbsolute, true, 2, 3, true },  // Mix
        { "AS_XL305R", EquipComp::linkAbsolute, false, 13, 12, true },// Parallel R copies to L
        { "AS_XL305R", EquipComp::linkAbsolute, false, 14, 15, false },
        { "RND_542", EquipComp::linkAbsolute, true, 4, 10, true },   // Silk
        { "RND_542", EquipComp::linkAbsolute, false, 12, 13, true }, // Tape Effect
        { "RND_542", EquipComp::linkNone, true, 0, 6, false },
        { "AS_BCOMP", EquipComp::linkAbsolute, true, 0, 4, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.code) + " " + juce::String (c.left) + " " + juce::String (c.mode));
        auto panel = build (c.code);
        ASSERT_NE (panel, nullptr);
        // The mode has to be set before the first control moves, as it decides whether that move
        // is passed on.
        panel->setLinkMode (c.mode);
        expectPartnerFollows (*panel, c.slider, c.left, c.right, c.follows);
    }
}

TEST_F (PanelB2a, HaZuluRelativeLinkKeepsTheOffsetOfOneStepAndTapeKnobsMatchDeckKnobs)
{
    auto panel = build ("HA_ZULU");
    ASSERT_NE (panel, nullptr);
    auto& deckLeft = slider (*panel, 0);
    auto& deckRight = slider (*panel, 4);
    // The knobs are set one step apart before relative linking starts. Moving the left from 0 to 1
    // must then take the right from 1 to 2; an absolute link would have left it at 1.
    deckLeft.setValue (0.0, juce::sendNotificationSync);
    deckRight.setValue (1.0, juce::sendNotificationSync);
    panel->setLinkMode (EquipComp::linkRelative);
    deckLeft.setValue (1.0, juce::sendNotificationSync);
    // The partner may change only once messages have been handled, so the test pumps until the
    // value arrives or the time limit of 3000 ms ends the wait.
    EXPECT_TRUE (pumpUntil ([&] { return deckRight.getValue() == 2.0; }, 3000)) << deckRight.getValue();

    panel->setLinkMode (EquipComp::linkAbsolute);
    auto& biasLeft = slider (*panel, 1);
    auto& biasRight = slider (*panel, 5);
    biasLeft.setValue (5.0, juce::sendNotificationSync);
    EXPECT_TRUE (pumpUntil ([&] { return biasRight.getValue() == 5.0; }, 3000));

    // Control 8 is a tape knob; it must have the same size as the deck knob at control 0.
    EXPECT_EQ (slider (*panel, 8).getBounds().getWidth(), deckLeft.getBounds().getWidth());
    EXPECT_EQ (slider (*panel, 8).getBounds().getHeight(), deckLeft.getBounds().getHeight());
    EXPECT_EQ (slider (*panel, 8).getPosition(), juce::Point<int> (96, 47));
}

// Drives the lamps from both sides, through a button and through the bare parameter, to show that
// a lamp follows the parameter's state and not just the click.
TEST_F (PanelB2a, ElyXfiltLampsFollowTheirSwitchesParametersAndHitItShowsNothing)
{
    auto panel = build ("ELY_XFILT");
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (lampFrame (*panel, 5), 0);
    button (*panel, 5).setToggleState (true, juce::sendNotificationSync);   // Low Cut, as a click
    EXPECT_TRUE (pumpUntil ([&] { return lampFrame (*panel, 5) == 1; }, 3000));

    auto& highCut = parameter (*panel, 8);
    highCut.setValueNotifyingHost (1.0f);
    EXPECT_TRUE (pumpUntil ([&] { return lampFrame (*panel, 8) == 1; }, 3000));
    highCut.setValueNotifyingHost (0.0f);   // automation, no click
    EXPECT_TRUE (pumpUntil ([&] { return lampFrame (*panel, 8) == 0; }, 3000));

    // Lamp states are recorded before control 4 changes, so the later comparison does not depend
    // on which lamps are lit by default.
    std::vector<int> lampsBefore;
    for (int control : { 5, 6, 7, 8, 9 })
        lampsBefore.push_back (lampFrame (*panel, control));
    auto& hitIt = parameter (*panel, 4);
    // Flips the parameter to its other end, whatever its present value, so that a real change is
    // sent.
    hitIt.setValueNotifyingHost (hitIt.getValue() > 0.5f ? 0.0f : 1.0f);
    // With nothing expected to happen there is no condition to wait for. The posted messages are
    // run instead, so that a wrong reaction would have had its chance before the lamps are read
    // again.
    rkw::test::pumpPosted (rkw::test::failAfterMs);
    std::vector<int> lampsAfter;
    for (int control : { 5, 6, 7, 8, 9 })
        lampsAfter.push_back (lampFrame (*panel, control));
    EXPECT_EQ (lampsAfter, lampsBefore);
    // -1 means that no widget is bound to the control, so it changes without anything on the panel
    // showing it.
    EXPECT_EQ (panel->getSheet()->widgetForControl (4), -1);
}

TEST_F (PanelB2a, TegCremeSidechainLowcutStepsOnEachClickAndWraps)
{
    auto panel = build ("TEG_CREME");
    ASSERT_NE (panel, nullptr);
    auto& lowcut = slider (*panel, 0);
    lowcut.setValue (0.0, juce::sendNotificationSync);
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    // Starting from 0, three clicks run through all three positions and back: 1, 2, then 0. Every
    // pass relies on the value left by the one before.
    for (double expected : { 1.0, 2.0, 0.0 })
    {
        lowcut.mouseDown (rkw::test::mouseEventFor (lowcut, left));
        lowcut.mouseUp (rkw::test::mouseEventFor (lowcut, left));
        EXPECT_TRUE (pumpUntil ([&] { return lowcut.getValue() == expected; }, 3000)) << lowcut.getValue();
    }
}

TEST_F (PanelB2a, RndNewtPhaseShowsItsParameterButCannotBeClicked)
{
    auto unit = unitWith ("RND_NEWT", {});
    const auto& params = sim.session().instanceParams (unit->getInstanceName());
    ASSERT_GE (params.size(), 19u);
    // Set before the panel exists, so the toggle state checked below can only come from the panel
    // reading its parameter while it is built.
    params[1]->setValueNotifyingHost (1.0f);
    auto panel = PanelFactory::create (sim.session(), unit);
    ASSERT_NE (panel, nullptr);
    auto& phase = button (*panel, 1);
    EXPECT_FALSE (phase.isEnabled());
    EXPECT_TRUE (phase.getToggleState()) << "Phase shows what its parameter holds";

    // JUCE delivers triggerClick as a posted message, so the queue must run before the unchanged
    // state proves anything.
    phase.triggerClick();
    rkw::test::pumpPosted (rkw::test::failAfterMs);
    EXPECT_TRUE (phase.getToggleState());
    EXPECT_EQ (params[1]->getValue(), 1.0f);

    // Disabling the button blocks clicks only; a parameter change must still reach its picture,
    // and must not enable it.
    params[1]->setValueNotifyingHost (0.0f);   // automation still reaches it
    EXPECT_TRUE (pumpUntil ([&] { return ! phase.getToggleState(); }, 3000));
    EXPECT_FALSE (phase.isEnabled());
}

TEST_F (PanelB2a, RndNewtRedButtonOnlyTogglesItsOwnLookAndLogsItsPictureWidths)
{
    // Created before the panel so that the line logged during construction is caught.
    rkw::test::LogLines log;
    auto panel = build ("RND_NEWT");
    ASSERT_NE (panel, nullptr);
    auto& red = dynamic_cast<RND_NEWT&> (*panel).getRedButton();
    const int width = PanelImages::load ("RND_NEWT/button_red_2f.png").getWidth();
    ASSERT_GT (width, 0);
    // The normal and the pressed picture must report the same width as the loaded file, and the
    // line must appear exactly once.
    EXPECT_EQ (log.countContaining ("normal: " + juce::String (width) + ", down: " + juce::String (width)), 1);
    EXPECT_EQ (red.getBounds(), juce::Rectangle<int> (2, 54, 28, 56));

    // The button is bound to no parameter. Comparing all values before and after two clicks shows
    // that its toggle state stays within the panel.
    std::vector<float> before;
    for (auto* p : panel->getParams())
        before.push_back (p->getValue());
    red.triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return red.getToggleState(); }, 3000));
    red.triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return ! red.getToggleState(); }, 3000));
    std::vector<float> after;
    for (auto* p : panel->getParams())
        after.push_back (p->getValue());
    EXPECT_EQ (after, before);
}

// First checks which controls a single panel offers for linking, then puts two units side by side
// and checks that moving one reaches the other.
TEST_F (PanelB2a, RndNewtLinkListsPairTwoUnitsInADualSlot)
{
    auto left = unitWith ("RND_NEWT", {}, "RND_NEWT_1");
    auto right = unitWith ("RND_NEWT", {}, "RND_NEWT_2");
    {
        auto panel = PanelFactory::create (sim.session(), left);
        ASSERT_NE (panel, nullptr);
        const auto sliders = panel->getLinkSliders();
        const auto buttons = panel->getLinkButtons();
        ASSERT_EQ (sliders.size(), 12u);
        ASSERT_EQ (buttons.size(), 6u);
        // The lists are compared place by place, so order matters as well as content; note that 18
        // stands before 17. Control 1, the phase button, is in neither array.
        const int sliderControls[] = { 0, 2, 4, 6, 8, 9, 11, 13, 14, 15, 18, 17 };
        const int buttonControls[] = { 3, 5, 7, 10, 12, 16 };
        for (size_t i = 0; i < sliders.size(); ++i)
            EXPECT_EQ (sliders[i], &slider (*panel, sliderControls[i])) << i;
        for (size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ (buttons[i], &button (*panel, buttonControls[i])) << i;
        // The panel has no pairs within itself; its controls are linked only with those of a
        // second unit.
        EXPECT_TRUE (panel->getSliderLinks().empty());
        EXPECT_TRUE (panel->getButtonLinks().empty());
    }

    DualTitleComp dual (0, sim.session(), left, right, false);
    dual.setSize (1280, 433);
    auto* l = dual.getLeftPanel();
    auto* r = dual.getRightPanel();
    ASSERT_NE (l, nullptr);
    ASSERT_NE (r, nullptr);
    ASSERT_EQ (dual.getLinkMode(), EquipComp::linkAbsolute);
    auto& midGainLeft = slider (*l, 9);
    auto& midGainRight = slider (*r, 9);
    // Picks whichever end of the range the knob is not at. Setting a slider to the value it
    // already has sends no change, and the partner would have nothing to follow.
    const double target = midGainLeft.getValue() == midGainLeft.getMaximum() ? midGainLeft.getMinimum()
                                                                             : midGainLeft.getMaximum();
    midGainLeft.setValue (target, juce::sendNotificationSync);
    EXPECT_TRUE (pumpUntil ([&] { return midGainRight.getValue() == target; }, 3000));

    auto& preEqLeft = button (*l, 16);
    auto& preEqRight = button (*r, 16);
    // The target state is taken from the right button, so the final check needs a real change
    // there and cannot pass on a state it already had.
    const bool was = preEqRight.getToggleState();
    preEqLeft.setToggleState (! was, juce::sendNotificationSync);
    EXPECT_TRUE (pumpUntil ([&] { return preEqRight.getToggleState() == ! was; }, 3000));

    // Phase is in neither list, so it never follows.
    const bool phaseWas = button (*r, 1).getToggleState();
    parameter (*l, 1).setValueNotifyingHost (phaseWas ? 0.0f : 1.0f);
    rkw::test::pumpPosted (rkw::test::failAfterMs);
    EXPECT_EQ (button (*r, 1).getToggleState(), phaseWas);
}

// These two buttons are the panel's own members, not sheet widgets, so they are reached through
// RND_5254 itself. Clicks must change neither their toggle state nor any parameter.
TEST_F (PanelB2a, InactivePushButtonsOfRnd5254NeverReactAndSayWhy)
{
    auto panel = build ("RND_5254");
    ASSERT_NE (panel, nullptr);
    auto& unit = dynamic_cast<RND_5254&> (*panel);
    std::vector<float> before;
    for (auto* p : panel->getParams())
        before.push_back (p->getValue());
    for (bool right : { false, true })
    {
        auto& b = unit.getInactiveButton (right);
        EXPECT_FALSE (b.isEnabled());
        EXPECT_EQ (b.getTooltip(), "Inactive");
        EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (right ? 691 : 73, 31, 25, 25));
        // Both clicks are posted first and handled together by the single pump after the loop.
        b.triggerClick();
    }
    rkw::test::pumpPosted (rkw::test::failAfterMs);
    for (bool right : { false, true })
        EXPECT_FALSE (unit.getInactiveButton (right).getToggleState());
    std::vector<float> after;
    for (auto* p : panel->getParams())
        after.push_back (p->getValue());
    EXPECT_EQ (after, before);
    EXPECT_TRUE (button (*panel, 10).getTooltip().startsWith ("This button links the compression threshold"));
}

TEST_F (PanelB2a, BusCompressorSteppedKnobsShowTheirValueAndTwoInstancesStayApart)
{
    auto panel = build ("AS_BCOMP");
    ASSERT_NE (panel, nullptr);
    struct Case
    {
        int control;
        int frames;
    };
    // A knob with n pictures must run from 0 to n - 1. Control 1 has 3 frames, so its maximum is 2
    // and the values 0, 1 and 2 show frames 0, 1 and 2; a larger maximum would leave a value
    // without a picture.
    for (const auto& c : { Case { 1, 3 }, Case { 2, 6 }, Case { 3, 5 } })
    {
        auto& knob = dynamic_cast<SliderCustom&> (slider (*panel, c.control));
        EXPECT_EQ (knob.getNumFrames(), c.frames);
        EXPECT_EQ (knob.getMaximum(), c.frames - 1.0) << "every value has its picture";
        for (int v = 0; v < c.frames; ++v)
        {
            knob.setValue (v, juce::sendNotificationSync);
            EXPECT_EQ (SliderDiscrete::frameForValue (knob.getValue(), knob.getNumFrames()), v) << c.control;
        }
    }
    // With empty lists there is nothing to pair, neither within the panel nor with a second
    // instance.
    EXPECT_TRUE (panel->getLinkSliders().empty());
    EXPECT_TRUE (panel->getLinkButtons().empty());
    EXPECT_TRUE (panel->getSliderLinks().empty());
}

TEST_F (PanelB2a, RndTapeEmulatorHasAPanelOnlyForItsSecondInstance)
{
    auto panel = build ("RND_542");
    ASSERT_NE (panel, nullptr);
    // The all-panel picture run builds instance 1, which has no panel: draw it here.
    rkw::test::savePicture (PanelInspector::render (*panel), "rnd_542");
    // Same model and same readings as above, so the instance name alone decides that no panel is
    // made.
    EXPECT_EQ (PanelFactory::create (sim.session(), unitWith ("RND_542", {}, "RND_542_1")), nullptr);
}

// Removes the last parameter of each model and expects the factory to return null and log the
// error instead of letting an exception out. It also shows that each panel uses its parameter list
// up to the last entry.
TEST_F (PanelB2a, AListOneShortFailsAtItsLastControlAndTheFactoryLogsIt)
{
    for (const auto& m : modelsOfThisSet)
    {
        SCOPED_TRACE (m.code);
        auto unit = unitWith (m.code, {});
        const auto& full = sim.session().instanceParams (unit->getInstanceName());
        ASSERT_FALSE (full.empty());
        // Dropping one entry makes the new size equal to the first missing index: 19 parameters
        // become 18, valid indices end at 17, and the log must name index 18.
        const rkw::AudioParameter::ParameterList shorter (full.begin(), full.end() - 1);
        rkw::test::LogLines log;
        // Declared outside the macro because EXPECT_NO_THROW runs its statement in a block of its
        // own, and the result is needed afterwards.
        std::unique_ptr<EquipComp> panel;
        EXPECT_NO_THROW (panel = PanelFactory::create ({ sim.session(), unit, shorter, nullptr, nullptr }));
        EXPECT_EQ (panel, nullptr);
        // The space after the number keeps a longer index from matching, such as 180 where 18 is
        // meant.
        EXPECT_EQ (log.countContaining ("ERROR, panel factory, no panel for " + juce::String (m.code) + ": control index "
                                        + juce::String ((int) shorter.size()) + " "),
                   1);
        // The complete list must succeed with otherwise equal arguments, which leaves the missing
        // parameter as the only cause of the failure above.
        EXPECT_NE (PanelFactory::create ({ sim.session(), unit, full, nullptr, nullptr }), nullptr);
    }
}

namespace
{
// Adds the units in table order, with ids counting up from 60. The wire test starts at the same
// number and walks the same table, so start and order must change together in both places.
void addThisSet (rkw::sim::Scenario& scenario)
{
    std::vector<std::pair<std::string, std::string>> units;
    for (const auto& m : modelsOfThisSet)
        units.push_back ({ m.code, m.instance });
    rkw::test::addUnitsTo (scenario, 60, units, 4);
}
}

// On the wire: each bound control's change arrives as its own SET_CONTROL with
// the parameter's value in its range; a state load is one CONTROLS message.
TEST (PanelB2aWire, EveryControlSendsItsIndexAndValueAndAStateLoadIsOneMessage)
{
    // This test has no fixture, so it installs the panels and provides the shared data itself,
    // both before the session starts.
    EquipmentPanels::install();
    rkw::test::ScopedSharedData pack { rkw::test::packSharedData() };
    // Declared after the data pack and therefore destroyed before it, so the pack stays available
    // for as long as the session runs.
    SimSession sim { true, addThisSet };
    int id = 60;
    for (const auto& m : modelsOfThisSet)
    {
        SCOPED_TRACE (m.code);
        // The id advances once per model; skipping an entry of the table here would make every
        // later check address the wrong unit.
        rkw::test::expectControlsAndStateLoadOnTheWire (sim, id++, false);
    }
}
