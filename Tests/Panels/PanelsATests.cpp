// Panels with segment bars, brightness overlays, faceless bound switches and
// lamps that start lit.
#include "EquipmentPanels.h"
#include "FillBitMapIndicator.h"
#include "FillLEDIndicator.h"
#include "LED.h"
#include "MAAG_K.h"
#include "RND_MBC.h"
#include "Indicator.h"
#include "SwitchDiscrete.h"
#include "MessagePump.h"
#include "PanelFactory.h"
#include "PanelInspector.h"
#include "PanelSheet.h"
#include "PanelTestSupport.h"
#include "SSL_FUSION.h"
#include "SimSession.h"

#include "PanelFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

using rkw::test::pumpUntil;
using rkw::test::SimSession;

namespace
{
// The tables below expect this reading to show as dark: no lit segment, alpha 0 or frame 0.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

struct PanelsATest : rkw::test::PanelFixture
{
    // The fixture names each unit after its model plus "_1", so the list for "MAAG_K_1" holds the
    // parameters that a panel from build ("MAAG_K") is bound to.
    const rkw::AudioParameter::ParameterList& paramsOf (const char* instance)
    {
        return sim.session().instanceParams (instance);
    }
};

// Bit numbers of the lit segments of a bar, from the bottom segment up.
std::vector<int> litBits (const FillBitMapIndicator& bar)
{
    // Segment 0 is the top one and carries bit 14, segment 14 the bottom one with bit 0. Walking
    // down from 14 therefore yields ascending bits: a mask of 0x4001 gives { 0, 14 }, which
    // compares directly with the expected lists.
    std::vector<int> bits;
    for (int segment = 14; segment >= 0; --segment)
        if (bar.isSegmentLit (segment))
            bits.push_back (bar.bitOfSegment (segment));
    return bits;
}

// The end is included: bitsUpTo (6) returns the seven bits 0 to 6, which is the mask 127.
std::vector<int> bitsUpTo (int last)
{
    std::vector<int> bits;
    for (int b = 0; b <= last; ++b)
        bits.push_back (b);
    return bits;
}
}

// ---- SSL_FUSION ----

TEST_F (PanelsATest, SslFusionBarsLightTheSegmentsOfTheirMaskFromTheBottom)
{
    struct Case
    {
        double reading;
        std::vector<int> lit;   // bit numbers, bottom segment first
    };
    // The reading is cut to a whole number and each of its bits 0 to 14 lights one segment. So
    // 32767, with the low fifteen bits set, fills the bar, while 32768 has only bit 15 and leaves
    // it dark.
    const std::vector<Case> cases = {
        { 0.0, {} },
        { 127.0, bitsUpTo (6) },            // the seven green segments
        { 32767.0, bitsUpTo (14) },          // all fifteen
        { 32768.0, {} },                     // bit 15 has no segment
        { 3.9, { 0, 1 } },                   // truncated to 3
        { 0x4001, { 0, 14 } },               // bottom and top
        { notANumber, {} },
        { 1.0e300, bitsUpTo (14) },          // saturates
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reading);
        // Readings 0 and 1 feed the two bars; 2 and 3 belong to the overlays and stay at zero
        // here.
        auto panel = build ("SSL_FUSION", { c.reading, c.reading, 0.0, 0.0 });
        ASSERT_NE (panel, nullptr);
        // The cast to a reference throws if the factory built another class, which fails the test
        // at this point instead of further down.
        auto& fusion = dynamic_cast<SSL_FUSION&> (*panel);
        // The panel opens on the unit's present state, and follows it.
        for (int bar : { 0, 1 })
            EXPECT_EQ (litBits (fusion.getBar (bar)), c.lit) << "bar " << bar;
        // Only reading 1 is cleared. Bar 0 must keep its segments, which shows that each bar looks
        // at its own index.
        panel->getEquip()->setIndicatorValue (1, 0.0);
        panel->updateMeters();
        EXPECT_EQ (litBits (fusion.getBar (0)), c.lit);
        EXPECT_TRUE (litBits (fusion.getBar (1)).empty());
    }
}

TEST_F (PanelsATest, SslFusionBarsAreGreenBelowAndRedAboveWithInvisibleUnlitSegments)
{
    auto panel = build ("SSL_FUSION");
    ASSERT_NE (panel, nullptr);
    auto& bar = dynamic_cast<SSL_FUSION&> (*panel).getBar (0);
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (824, 23, 16, 105));
    EXPECT_EQ (dynamic_cast<SSL_FUSION&> (*panel).getBar (1).getBounds(), juce::Rectangle<int> (849, 23, 16, 105));
    const auto& rects = bar.getSegmentRects();
    ASSERT_EQ (rects.size(), 15u);
    // Segments are 4 pixels high at a pitch of 7, so segment n starts at y = 1 + 7n and segment 14
    // at 99. They begin at x = 6, which is why the pixel checks below sample at x = 8.
    EXPECT_EQ (rects[0], juce::Rectangle<int> (6, 1, 16, 4));
    EXPECT_EQ (rects[14], juce::Rectangle<int> (6, 99, 16, 4));
    EXPECT_EQ (bar.bitOfSegment (0), 14);
    EXPECT_EQ (bar.bitOfSegment (14), 0);

    // Lights just the two ends, bit 0 and bit 14, so that one picture shows both colours and
    // leaves the middle unlit.
    bar.setBits (0x4001);
    // The picture starts out transparent, so a pixel with alpha 0 afterwards is one the bar did
    // not paint.
    auto picture = juce::Image (juce::Image::ARGB, 16, 105, true);
    {
        juce::Graphics g (picture);
        bar.paint (g);
    }
    EXPECT_EQ (picture.getPixelAt (8, 100).getARGB(), 0xFF60A229u) << "bottom segment, bit 0";
    EXPECT_EQ (picture.getPixelAt (8, 2).getARGB(), 0xFFDC2718u) << "top segment, bit 14";
    // Row 51 lies inside segment 7, which covers y 50 to 53, and not in a gap between segments,
    // where the check would prove nothing.
    EXPECT_EQ (picture.getPixelAt (8, 51).getAlpha(), 0) << "unlit segment";
}

TEST_F (PanelsATest, SslFusionOverlaysTakeTheirBrightnessFromTheReadingOverLampsLitAtFortyPercent)
{
    struct Case
    {
        std::vector<double> readings;
        int alphaA, alphaB;
    };
    // The alpha byte is the reading times 255, cut to a whole number and held within 0 to 255: 0.5
    // gives 127.5 and so 127, 0.25 gives 63, 0.75 gives 191. A missing reading counts as 0.
    const Case cases[] = {
        { { 0, 0, 1.0, 0.5 }, 255, 127 },
        { { 0, 0, 0.0, 0.25 }, 0, 63 },
        { { 0, 0, notANumber, 2.0 }, 0, 255 },   // not finite; beyond full
        { { 0, 0, -1.0, 1.0e300 }, 0, 255 },
        { { 0, 0, 0.75 }, 191, 0 },              // reading 3 missing
        { {}, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::PrintToString (c.readings));
        auto panel = build ("SSL_FUSION", c.readings);
        ASSERT_NE (panel, nullptr);
        auto& fusion = dynamic_cast<SSL_FUSION&> (*panel);
        // The overlays start invisible and follow the readings from the first update on.
        EXPECT_EQ (fusion.getOverlay (0).getAlphaByte(), 0);
        EXPECT_EQ (fusion.getOverlay (1).getAlphaByte(), 0);
        panel->updateMeters();
        EXPECT_EQ (fusion.getOverlay (0).getAlphaByte(), c.alphaA);
        EXPECT_EQ (fusion.getOverlay (1).getAlphaByte(), c.alphaB);
        // The lamps under the overlays stay on at a fixed alpha of 0.4 whatever the readings are;
        // only the overlay's alpha moves.
        for (int lamp : { 0, 1 })
        {
            EXPECT_TRUE (fusion.getLamp (lamp).getState());
            EXPECT_FLOAT_EQ (fusion.getLamp (lamp).getAlpha(), 0.4f);
        }
    }
}

TEST_F (PanelsATest, SslFusionAddsVintageDriveBeforeDriveAndEachOverlayAboveItsLamp)
{
    auto panel = build ("SSL_FUSION");
    ASSERT_NE (panel, nullptr);
    auto& fusion = dynamic_cast<SSL_FUSION&> (*panel);
    const auto& sheet = *panel->getSheet();
    ASSERT_EQ (sheet.size(), 20u);
    std::vector<juce::Component*> expected;
    // Creation order is not quite stacking order: widget 3 comes before widget 2. Widgets 18 and
    // 19 are absent because they are not children of the panel, so 18 of the sheet's 20 widgets
    // remain.
    for (int w : { 0, 1, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17 })
        expected.push_back (&sheet.component ((size_t) w));
    // Later children paint over earlier ones, so each overlay has to follow its own lamp. With
    // these six the panel has 24 children.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &fusion.getBar (0), &fusion.getBar (1),
                                                                        &fusion.getLamp (0), &fusion.getOverlay (0),
                                                                        &fusion.getLamp (1), &fusion.getOverlay (1) })
        expected.push_back (c);
    ASSERT_EQ (panel->getNumChildComponents(), (int) expected.size());
    for (int z = 0; z < panel->getNumChildComponents(); ++z)
        EXPECT_EQ (panel->getChildComponent (z), expected[(size_t) z]) << "z " << z;

    // Each overlay sits one pixel right of its lamp.
    EXPECT_EQ (fusion.getLamp (0).getPosition(), juce::Point<int> (131, 35));
    EXPECT_EQ (fusion.getLamp (1).getPosition(), juce::Point<int> (442, 34));
    EXPECT_EQ (fusion.getOverlay (0).getBounds(), juce::Rectangle<int> (132, 35, 13, 7));
    EXPECT_EQ (fusion.getOverlay (1).getBounds(), juce::Rectangle<int> (443, 34, 13, 7));
    EXPECT_TRUE (panel->getLinkSliders().empty());
    EXPECT_TRUE (panel->getLinkButtons().empty());
}

TEST_F (PanelsATest, SslFusionInsertAndPreEqHaveNoFaceButFollowTheirParameters)
{
    auto panel = build ("SSL_FUSION");
    ASSERT_NE (panel, nullptr);
    const auto& sheet = *panel->getSheet();
    const auto& params = paramsOf ("SSL_FUSION_1");
    // For these two switches the widget number equals the control index, as the row check below
    // confirms, so w can index both the sheet and the parameter list.
    for (int w : { SSL_FUSION::insertSwitch, SSL_FUSION::preEqSwitch })
    {
        SCOPED_TRACE (w);
        auto& button = sheet.get<juce::Button> ((size_t) w);
        EXPECT_EQ (button.getParentComponent(), nullptr);
        EXPECT_FALSE (button.isVisible());
        EXPECT_TRUE (button.getBounds().isEmpty());
        EXPECT_EQ (sheet.widget ((size_t) w).row.control, w);

        // Automation moves the switch; the switch moves its parameter.
        params[(size_t) w]->setValueNotifyingHost (1.0f);
        // The switch is given time to follow its parameter. It must be on before the next step,
        // since switching off a button that is already off would notify nobody and the parameter
        // would stay at 1.
        ASSERT_TRUE (pumpUntil ([&] { return button.getToggleState(); }, 3000));
        button.setToggleState (false, juce::sendNotificationSync);
        ASSERT_TRUE (pumpUntil ([&] { return params[(size_t) w]->getValue() == 0.0f; }, 3000));
    }
}

// ---- MAAG_K ----

TEST_F (PanelsATest, MaagKMeterLampsOpenFullyLitThenFollowTheirReadings)
{
    struct Case
    {
        std::vector<double> readings;
        std::array<int, 5> alphas;   // by meter index
    };
    // Same scale as the fusion overlays: reading times 255, cut and clamped, so 0.25 becomes 63
    // and -0.5 becomes 0. In the short rows the lamps without a reading must be driven down to 0,
    // not left at the 255 they open with.
    const Case cases[] = {
        { { 1.0, 0.5, 0.0, 0.25, 0.75 }, { 255, 127, 0, 63, 191 } },
        { { 0.0, 0.0, 0.0, 0.0, 0.0 }, { 0, 0, 0, 0, 0 } },
        { { notANumber, 2.0, -0.5, 1.0e300, -1.0e300 }, { 0, 255, 0, 255, 0 } },
        { { 1.0, 1.0 }, { 255, 255, 0, 0, 0 } },   // fewer readings than lamps
        { {}, { 0, 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::PrintToString (c.readings));
        auto panel = build ("MAAG_K", c.readings);
        ASSERT_NE (panel, nullptr);
        auto& maag = dynamic_cast<MAAG_K&> (*panel);
        // Opening at 255 holds even when the unit already reports other values; the readings take
        // effect with the first updateMeters. The fusion overlays open at 0 instead.
        for (int i = 0; i < MAAG_K::numMeterLamps; ++i)
            EXPECT_EQ (maag.getMeterLamp (i).getAlphaByte(), 255) << "lamp " << i << " before the first update";
        panel->updateMeters();
        for (int i = 0; i < MAAG_K::numMeterLamps; ++i)
            EXPECT_EQ (maag.getMeterLamp (i).getAlphaByte(), c.alphas[(size_t) i]) << "lamp " << i;
    }
}

TEST_F (PanelsATest, MaagKMeterLampsAreRoundSixPixelLampsInTheirColoursAddedLast)
{
    auto panel = build ("MAAG_K");
    ASSERT_NE (panel, nullptr);
    auto& maag = dynamic_cast<MAAG_K&> (*panel);
    struct Expected
    {
        uint32_t colour;
        juce::Rectangle<int> bounds;
    };
    const Expected expected[] = {
        { 0xFF0FFA4Eu, { 50, 105, 6, 6 } },
        { 0xFFFF0015u, { 50, 70, 6, 6 } },
        { 0xFF9FEEFAu, { 468, 91, 6, 6 } },
        { 0xFFFF0015u, { 829, 46, 6, 6 } },
        { 0xFF9FEEFAu, { 200, 70, 6, 6 } },
    };
    for (int i = 0; i < MAAG_K::numMeterLamps; ++i)
    {
        auto& lamp = maag.getMeterLamp (i);
        EXPECT_EQ (lamp.getMeterIndex(), i);
        EXPECT_EQ (lamp.colour, expected[i].colour) << "lamp " << i;
        EXPECT_EQ (lamp.getBounds(), expected[i].bounds) << "lamp " << i;
    }
    // Controls and lamps in creation order, then the meter lamps by meter index 0, 1, 4, 2, 3.
    const auto& sheet = *panel->getSheet();
    ASSERT_EQ (sheet.size(), 35u);
    // The 35 sheet widgets plus the five meter lamps, which are not part of the sheet.
    ASSERT_EQ (panel->getNumChildComponents(), 40);
    for (int z = 0; z < 35; ++z)
        EXPECT_EQ (panel->getChildComponent (z), &sheet.component ((size_t) z)) << "z " << z;
    // The lamp with meter index 4 was added third, so child order and meter index differ here:
    // child 37 is lamp 4 and child 38 is lamp 2.
    int z = 35;
    for (int i : { 0, 1, 4, 2, 3 })
        EXPECT_EQ (panel->getChildComponent (z++), &maag.getMeterLamp (i)) << "meter lamp " << i;

    // A lit lamp paints its colour; the centre of a round lamp is fully covered.
    maag.getMeterLamp (1).setAlphaByte (255);
    // Exactly the lamp's size, so pixel (0, 0) is the corner of its bounds, which a circle cannot
    // cover fully, and (3, 3) lies at its centre.
    auto picture = juce::Image (juce::Image::ARGB, 6, 6, true);
    {
        juce::Graphics g (picture);
        maag.getMeterLamp (1).paint (g);
    }
    EXPECT_EQ (picture.getPixelAt (3, 3).getARGB(), 0xFFFF0015u);
    EXPECT_LT (picture.getPixelAt (0, 0).getAlpha(), 0xFF) << "round, not square";
}

TEST_F (PanelsATest, MaagKLampsMirrorTheirSwitchesWhicheverWayTheSwitchMoves)
{
    // Lamp numbers lit for a switch on, and for it off, among the lamps it drives.
    struct Case
    {
        const char* name;
        int control;
        std::vector<int> litWhenOn;
        std::vector<int> litWhenOff;
    };
    // Controls 8 and 14 each drive a pair of lamps, one for on and one for off. The other five
    // drive a single lamp that goes dark when the switch is off.
    const Case cases[] = {
        { "FB FF", 8, { 4 }, { 3 } },
        { "K Comp In", 9, { 5 }, {} },
        { "LMF In", 12, { 7 }, {} },
        { "LMF Q", 14, { 9 }, { 8 } },
        { "Air In", 16, { 10 }, {} },
        { "Soft Limit", 19, { 12 }, {} },
        { "Engage", 20, { 13 }, {} },
    };
    auto panel = build ("MAAG_K");
    ASSERT_NE (panel, nullptr);
    const auto& sheet = *panel->getSheet();
    const auto& params = paramsOf ("MAAG_K_1");
    // Collects lamp numbers, counted from MAAG_K::firstLamp in the sheet, in ascending order;
    // expectLit sorts its result to match.
    const auto lit = [&] {
        std::vector<int> on;
        for (int lamp = 0; lamp < 14; ++lamp)
            if (sheet.get<LED> ((size_t) (MAAG_K::firstLamp + lamp)).getState())
                on.push_back (lamp);
        return on;
    };
    // Every switch starts off: only the "off" lamps of the two pairs show.
    for (int control : { 8, 9, 12, 14, 16, 19, 20 })
        ASSERT_FALSE (sheet.get<juce::Button> ((size_t) control).getToggleState());
    EXPECT_EQ (lit(), (std::vector<int> { 3, 8 }));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& button = sheet.get<juce::Button> ((size_t) sheet.widgetForControl (c.control));
        // Starts from the state with each switch off, { 3, 8 }, takes out the lamps this switch
        // drives and adds those it should light now. For control 8 switched on, lamp 3 is removed
        // and 4 added, giving { 4, 8 }; for control 9 it is { 3, 5, 8 }.
        const auto expectLit = [&] (const std::vector<int>& driven) {
            std::vector<int> expected { 3, 8 };
            for (int lamp : c.litWhenOn)
                expected.erase (std::remove (expected.begin(), expected.end(), lamp), expected.end());
            for (int lamp : c.litWhenOff)
                expected.erase (std::remove (expected.begin(), expected.end(), lamp), expected.end());
            expected.insert (expected.end(), driven.begin(), driven.end());
            std::sort (expected.begin(), expected.end());
            return expected;
        };
        // A click.
        button.setToggleState (true, juce::sendNotificationSync);
        // No pumping here: the notification is synchronous, so the lamps must already be right
        // when setToggleState returns.
        EXPECT_EQ (lit(), expectLit (c.litWhenOn));
        button.setToggleState (false, juce::sendNotificationSync);
        EXPECT_EQ (lit(), expectLit (c.litWhenOff));
        // Host automation, through the switch's attachment.
        params[(size_t) c.control]->setValueNotifyingHost (1.0f);
        ASSERT_TRUE (pumpUntil ([&] { return lit() == expectLit (c.litWhenOn); }, 3000));
        // Also returns the switch to off, which the next case depends on, because expectLit
        // assumes that the other switches are at rest.
        params[(size_t) c.control]->setValueNotifyingHost (0.0f);
        ASSERT_TRUE (pumpUntil ([&] { return lit() == expectLit (c.litWhenOff); }, 3000));
    }
}

TEST_F (PanelsATest, MaagKOffersItsKnobsAndSwitchesForLinking)
{
    auto panel = build ("MAAG_K");
    ASSERT_NE (panel, nullptr);
    const auto& sheet = *panel->getSheet();
    std::vector<juce::Slider*> knobs;
    // The order counts, as the vectors are compared element by element. Together the knobs and
    // switches name controls 0 to 20 once each.
    for (int control : { 0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 13, 15, 17, 18 })
        knobs.push_back (&sheet.get<juce::Slider> ((size_t) sheet.widgetForControl (control)));
    std::vector<juce::Button*> switches;
    for (int control : { 8, 9, 12, 14, 16, 19, 20 })
        switches.push_back (&sheet.get<juce::Button> ((size_t) sheet.widgetForControl (control)));
    EXPECT_EQ (panel->getLinkSliders(), knobs);
    EXPECT_EQ (panel->getLinkButtons(), switches);
    // The controls are offered for linking to another panel's, but no two controls of this panel
    // are paired with each other.
    EXPECT_TRUE (panel->getSliderLinks().empty());
    EXPECT_TRUE (panel->getButtonLinks().empty());
}

// ---- RND_MBP ----

TEST_F (PanelsATest, RndMbpStripsShowTheHighestLitSegmentOfTheirMask)
{
    struct Case
    {
        double reading;
        int frame;
    };
    // The frame is the number of the highest set bit among the low sixteen, plus one, or 0 when
    // none is set. For 5 that is bit 2, so frame 3. For 65537 bit 16 is ignored and bit 0 gives
    // frame 1; 4294967297 is 2 to the power 32 plus 1 and also ends at frame 1.
    const Case cases[] = {
        { 0.0, 0 },
        { 1.0, 1 },
        { 5.0, 3 },            // bits 0 and 2
        { 65535.0, 16 },
        { 32768.0, 16 },       // bit 15 alone
        { 65536.0, 0 },        // bit 16 has no segment
        { 65537.0, 1 },
        { 3.9, 2 },            // truncated to 3
        { -0.9, 0 },           // truncated to 0
        { notANumber, 0 },
        { 1.0e300, 16 },       // saturates at the largest 64-bit value a double holds
        { 4294967297.0, 1 },   // beyond 32 bits only the low bits count
        { 2147483650.0, 2 },
        { -4294967295.0, 1 },
    };
    // The four strips are the last widgets of the sheet, 34 to 37.
    constexpr int firstStrip = 34;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reading);
        // Reading 1 is kept at zero while the others carry the case's value, so a strip wired to
        // the wrong index shows up at once.
        auto panel = build ("RND_MBP", { c.reading, 0.0, c.reading, c.reading });
        ASSERT_NE (panel, nullptr);
        const auto& sheet = *panel->getSheet();
        ASSERT_EQ (sheet.size(), 38u);
        // The panel opens on the unit's present state, each strip on its own reading.
        EXPECT_EQ (sheet.get<Indicator> (firstStrip).getCurrentFrame(), c.frame);
        EXPECT_EQ (sheet.get<Indicator> (firstStrip + 1).getCurrentFrame(), 0);
        // Now the odd one out moves: strip 1 gets the value and strip 3 loses it, so one update
        // must both raise and clear a strip.
        panel->getEquip()->setIndicatorValue (1, c.reading);
        panel->getEquip()->setIndicatorValue (3, 0.0);
        panel->updateMeters();
        for (int strip = 0; strip < 4; ++strip)
            EXPECT_EQ (sheet.get<Indicator> ((size_t) (firstStrip + strip)).getCurrentFrame(), strip == 3 ? 0 : c.frame)
                << "strip " << strip;
    }
    // A unit with fewer readings shows the missing strips at frame 0.
    auto panel = build ("RND_MBP", { 0.0, 1.0 });
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getSheet()->get<Indicator> (firstStrip + 1).getCurrentFrame(), 1);
    for (int strip : { 2, 3 })
        EXPECT_EQ (panel->getSheet()->get<Indicator> ((size_t) (firstStrip + strip)).getCurrentFrame(), 0);
}

TEST_F (PanelsATest, RndMbpSilkButtonsStepOnEachClickAndWrap)
{
    auto panel = build ("RND_MBP");
    ASSERT_NE (panel, nullptr);
    const auto& sheet = *panel->getSheet();
    const auto& params = paramsOf ("RND_MBP_1");
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    for (int control : { 9, 22 })
    {
        SCOPED_TRACE (control);
        auto& silk = sheet.get<SwitchDiscrete> ((size_t) sheet.widgetForControl (control));
        // The click sequence below assumes three positions, 0 to 2, starting at 0.
        ASSERT_EQ (silk.getNumFrames(), 3);
        ASSERT_EQ (silk.getValue(), 0.0);
        // The third click has to wrap from 2 back to 0.
        for (double expected : { 1.0, 2.0, 0.0 })
        {
            silk.mouseDown (rkw::test::mouseEventFor (silk, left));
            silk.mouseUp (rkw::test::mouseEventFor (silk, left));
            EXPECT_EQ (silk.getValue(), expected);
        }
        // One more click leaves the value at 1. After the wrap it was 0 again, the same as at the
        // start, so checking the parameter there would pass even if no change had reached it.
        silk.mouseDown (rkw::test::mouseEventFor (silk, left));
        silk.mouseUp (rkw::test::mouseEventFor (silk, left));
        auto* parameter = params[(size_t) control];
        // Parameters store a normalised value from 0 to 1, so it is converted back to the switch's
        // own scale before the comparison.
        EXPECT_TRUE (pumpUntil ([&] { return parameter->convertFrom0to1 (parameter->getValue()) == 1.0f; }, 3000));
    }
    EXPECT_TRUE (panel->getLinkSliders().empty());
    EXPECT_TRUE (panel->getLinkButtons().empty());
    EXPECT_TRUE (panel->getSliderLinks().empty());
}

// ---- RND_MBC ----

TEST_F (PanelsATest, RndMbcLampRowsAndMetersShowTheirMasks)
{
    struct Case
    {
        double reading;
        std::vector<int> litLamps;
        int meterFrame;
    };
    std::vector<int> allLamps;
    for (int i = 0; i < 22; ++i)
        allLamps.push_back (i);
    // A lamp row lights one lamp for each set bit from 0 to 21, while the meter shows only the
    // highest set bit of the low eight, plus one. So 5 lights lamps 0 and 2 with the meter at
    // frame 3, and 256 lights lamp 8 but leaves the meter at 0.
    const std::vector<Case> cases = {
        { 0.0, {}, 0 },
        { 1.0, { 0 }, 1 },
        { 5.0, { 0, 2 }, 3 },
        { -5.0, { 0, 2 }, 8 },   // the row shows the magnitude; the meter's mask has bits 2 to 7 set
        { 6.0, { 1, 2 }, 3 },
        { 128.0, { 7 }, 8 },
        { 255.0, { 0, 1, 2, 3, 4, 5, 6, 7 }, 8 },
        { 256.0, { 8 }, 0 },     // bit 8 lies beyond the meter
        { 0.9, {}, 0 },
        { 1023.0, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, 8 },
        { 4194303.0, allLamps, 8 },
        { 4194304.0, {}, 0 },    // bit 22 has no lamp
        { notANumber, {}, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reading);
        // The same value goes to all four readings, so both sides can be checked alike. Which
        // widget reads which index is settled by the next test.
        auto panel = build ("RND_MBC", std::vector<double> (4, c.reading));
        ASSERT_NE (panel, nullptr);
        auto& mbc = dynamic_cast<RND_MBC&> (*panel);
        const auto lit = [] (LEDArray& row) {
            std::vector<int> on;
            for (int i = 0; i < row.getNumLeds(); ++i)
                if (row.getLed (i).getState())
                    on.push_back (i);
            return on;
        };
        // Dark until the unit first reports.
        for (bool right : { false, true })
        {
            EXPECT_TRUE (lit (mbc.getLampRow (right)).empty());
            EXPECT_EQ (mbc.getMeter (right).getCurrentFrame(), 0);
        }
        panel->updateMeters();
        for (bool right : { false, true })
        {
            SCOPED_TRACE (right ? "right" : "left");
            EXPECT_EQ (lit (mbc.getLampRow (right)), c.litLamps);
            EXPECT_EQ (mbc.getMeter (right).getCurrentFrame(), c.meterFrame);
        }
    }
}

TEST_F (PanelsATest, RndMbcEachWidgetReadsItsOwnMeterIndex)
{
    auto panel = build ("RND_MBC", { 1.0, 2.0, 7.0 });   // meter 3 missing
    ASSERT_NE (panel, nullptr);
    auto& mbc = dynamic_cast<RND_MBC&> (*panel);
    panel->updateMeters();
    // Reading 0 feeds the left row, 1 the left meter, 2 the right row and 3 the right meter. Here
    // 1 lights lamp 0, 2 has bit 1 and gives frame 2, 7 lights lamps 0 to 2, and the missing
    // reading leaves the right meter at frame 0.
    EXPECT_TRUE (mbc.getLampRow (false).getLed (0).getState());
    EXPECT_FALSE (mbc.getLampRow (false).getLed (1).getState());
    EXPECT_EQ (mbc.getMeter (false).getCurrentFrame(), 2);
    for (int i : { 0, 1, 2 })
        EXPECT_TRUE (mbc.getLampRow (true).getLed (i).getState());
    EXPECT_EQ (mbc.getMeter (true).getCurrentFrame(), 0);

    // Left and shared controls, the four meters, then the right controls.
    const auto& sheet = *panel->getSheet();
    std::vector<juce::Component*> expected;
    // The sheet's widgets are split around the meters: 0 to 9 before them and 10 to 14 after,
    // which makes 19 children in total.
    for (int w = 0; w < 10; ++w)
        expected.push_back (&sheet.component ((size_t) w));
    for (juce::Component* c : std::initializer_list<juce::Component*> { &mbc.getLampRow (false), &mbc.getLampRow (true),
                                                                        &mbc.getMeter (false), &mbc.getMeter (true) })
        expected.push_back (c);
    for (int w = 10; w < 15; ++w)
        expected.push_back (&sheet.component ((size_t) w));
    ASSERT_EQ (panel->getNumChildComponents(), (int) expected.size());
    for (int z = 0; z < panel->getNumChildComponents(); ++z)
        EXPECT_EQ (panel->getChildComponent (z), expected[(size_t) z]) << "z " << z;
    EXPECT_EQ (mbc.getLampRow (false).getBounds(), juce::Rectangle<int> (73, 26, 277, 15));
    EXPECT_EQ (mbc.getLampRow (true).getBounds(), juce::Rectangle<int> (560, 26, 277, 15));
    EXPECT_EQ (mbc.getMeter (false).getPosition(), juce::Point<int> (245, 47));
    EXPECT_EQ (mbc.getMeter (true).getPosition(), juce::Point<int> (733, 47));
}

TEST_F (PanelsATest, RndMbcSilkWorksOnlyWithTheTransformerIn)
{
    const auto& params = paramsOf ("RND_MBC_1");
    auto* transformerParam = params[(size_t) RND_MBC::transformerSwitch];
    auto* silkParam = params[(size_t) RND_MBC::silkSwitch];
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

    auto panel = build ("RND_MBC");
    ASSERT_NE (panel, nullptr);
    auto& mbc = dynamic_cast<RND_MBC&> (*panel);
    const auto& sheet = *panel->getSheet();
    auto& transformer = sheet.get<juce::Button> ((size_t) RND_MBC::transformerSwitch);
    auto& silk = sheet.get<SwitchDiscrete> ((size_t) RND_MBC::silkSwitch);
    // The comparisons below read pixels of the cover, so a picture that failed to load has to stop
    // the test here.
    ASSERT_TRUE (mbc.getSilkCover().isValid());
    // The cover's own size moved to where Silk sits, in panel coordinates.
    const auto coverArea = mbc.getSilkCover().getBounds().withPosition (RND_MBC::silkPosition);
    // Draws the whole panel afresh on each call, so the result reflects its state at that moment.
    const auto rendered = [&] { return PanelInspector::render (*panel).getClippedImage (coverArea); };
    // Every opaque pixel of the cover shows where the cover lies.
    const auto sameAsCover = [&] (const juce::Image& shown) {
        int opaque = 0;
        for (int y = 0; y < shown.getHeight(); ++y)
            for (int x = 0; x < shown.getWidth(); ++x)
                if (const auto c = mbc.getSilkCover().getPixelAt (x, y); c.getAlpha() == 0xFF)
                {
                    ++opaque;
                    if (shown.getPixelAt (x, y).getARGB() != c.getARGB())
                        return false;
                }
        return opaque > 0;
    };

    // Built with the transformer out: Silk is disabled and covered.
    ASSERT_FALSE (transformer.getToggleState());
    EXPECT_FALSE (silk.isEnabled());
    EXPECT_TRUE (sameAsCover (rendered()));
    // The handlers are called directly, so it is the switch itself that has to ignore the click
    // while disabled.
    silk.mouseDown (rkw::test::mouseEventFor (silk, left));
    silk.mouseUp (rkw::test::mouseEventFor (silk, left));
    EXPECT_EQ (silk.getValue(), 0.0);

    // A click on Transformer uncovers Silk without changing it; Silk then steps.
    transformer.setToggleState (true, juce::sendNotificationSync);
    // Checked without pumping: a click on Transformer has to take effect before setToggleState
    // returns.
    EXPECT_TRUE (silk.isEnabled());
    EXPECT_EQ (silk.getValue(), 0.0);
    EXPECT_FALSE (sameAsCover (rendered()));
    silk.mouseDown (rkw::test::mouseEventFor (silk, left));
    silk.mouseUp (rkw::test::mouseEventFor (silk, left));
    EXPECT_EQ (silk.getValue(), 1.0);
    ASSERT_TRUE (pumpUntil ([&] { return silkParam->convertFrom0to1 (silkParam->getValue()) == 1.0f; }, 3000));

    // Host automation of Transformer covers it again; Silk keeps its value.
    transformerParam->setValueNotifyingHost (0.0f);
    ASSERT_TRUE (pumpUntil ([&] { return ! silk.isEnabled(); }, 3000));
    // Covering Silk only blocks it. The value stepped to above must survive, or switching the
    // transformer out and in again would lose the setting.
    EXPECT_EQ (silk.getValue(), 1.0);
    EXPECT_TRUE (sameAsCover (rendered()));

    // A panel built with the transformer in starts with Silk enabled and uncovered.
    transformerParam->setValueNotifyingHost (1.0f);
    // The parameter is already on when this panel is built, so the state has to be read during
    // construction; no later change would announce it. The first panel is still alive and bound to
    // the same parameters.
    auto second = build ("RND_MBC");
    ASSERT_NE (second, nullptr);
    EXPECT_TRUE (second->getSheet()->component ((size_t) RND_MBC::silkSwitch).isEnabled());
}

TEST_F (PanelsATest, RndMbcLinksItsSidesButNotTheSharedControls)
{
    auto panel = build ("RND_MBC");
    ASSERT_NE (panel, nullptr);
    const auto& sheet = *panel->getSheet();
    // One button pair and four slider pairs make five, as many as there are controls on the right
    // side, widgets 10 to 14.
    EXPECT_EQ (panel->getButtonLinks().size(), 1u);
    EXPECT_EQ (panel->getSliderLinks().size(), 4u);
    EXPECT_TRUE (panel->getLinkSliders().empty());
    EXPECT_TRUE (panel->getLinkButtons().empty());
    // In this mode the partner takes over the very value of the moved control, which is why the
    // gain check below can compare for equality.
    panel->setLinkMode (EquipComp::linkAbsolute);

    auto& hpfLeft = sheet.get<juce::Button> (0);
    auto& hpfRight = sheet.get<juce::Button> (10);
    // This pair is moved from the left and the gain pair below from the right, so the links are
    // tried in both directions.
    hpfLeft.setToggleState (true, juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return hpfRight.getToggleState(); }, 3000));

    auto& gainLeft = sheet.get<juce::Slider> (2);
    auto& gainRight = sheet.get<juce::Slider> (12);
    // Three quarters of the way up the range, a point that a partner merely pushed to either end
    // could not match.
    const double target = gainRight.getMinimum() + 0.75 * (gainRight.getMaximum() - gainRight.getMinimum());
    gainRight.setValue (target, juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return gainLeft.getValue() == target; }, 3000));

    // Texture and the shared switches are in no pair.
    for (const auto& link : panel->getSliderLinks())
        for (const void* side : { (const void*) link.a, (const void*) link.b })
            EXPECT_NE (side, (const void*) &sheet.get<juce::Slider> (9));
    for (const auto& link : panel->getButtonLinks())
        for (const void* side : { (const void*) link.a, (const void*) link.b })
            for (int shared : { 5, 6, 7 })
                EXPECT_NE (side, (const void*) &sheet.get<juce::Button> ((size_t) shared));
}
