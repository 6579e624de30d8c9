/*
 * Checks the meter arithmetic in MeterRules on plain numbers, then builds equipment panels against
 * a simulated session and checks what their lamps, meters, links and child order do. Panel tests
 * follow one path: build a panel with given readings, look at it as constructed, call updateMeters
 * or move a control, then look again. Partner controls and automation are awaited through
 * pumpUntil, because their change may come through the message loop after the call that caused it.
 * The final test leaves the fixture and compares what controls send to the simulated server.
 */
#include "EquipmentPanels.h"
#include "FA_TMEQ.h"
#include "GR_MAQ2NV.h"
#include "Indicator.h"
#include "LED.h"
#include "MessagePump.h"
#include "MeterRules.h"
#include "PanelFactory.h"
#include "PanelImages.h"
#include "PanelInspector.h"
#include "PanelSheet.h"
#include "PanelTestSupport.h"
#include "RGBIndicator.h"
#include "SimSession.h"
#include "SliderCustom.h"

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
// Stand for unusable meter readings. A NaN compares unequal even to itself, so the tables name the
// definite output expected for it rather than passing it through.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

struct PanelB : rkw::test::PanelFixture
{

};

// Shared by the short-list test and the wire test. The order matters to the latter, which counts
// unit ids up from 30 as it walks this array: GYRAF_G24 is 30 and RND_MBT, the fourteenth, is 43.
const char* const codesOfThisSet[] = { "GYRAF_G24", "FR_315", "FA_TMEQ", "TC_CV", "CS_HEDD", "MA_VAMU_V9", "AV_VT737SP",
                                       "AD_HAM2", "EAR_825Q", "GR_MAQ2NV", "IC_EE", "MAS_MEA2", "MAS_MLA2", "RND_MBT" };
}

// Two kinds of extreme are kept apart: a finite reading too large for a float, such as 1e300,
// becomes the largest float, while infinity and NaN become 0. Negative levels pass through here,
// so limiting to the meter's range is not this function's job.
TEST (MeterRulesTest, LevelSaturatesAndIgnoresWhatIsNotANumber)
{
    struct Case
    {
        double reading;
        float level;
    };
    const Case cases[] = { { 0.5, 0.5f }, { -2.0, -2.0f }, { 1.7, 1.7f }, { notANumber, 0.0f }, { infinity, 0.0f },
                           { 1e300, std::numeric_limits<float>::max() } };
    for (const auto& c : cases)
        EXPECT_EQ (MeterRules::level (c.reading), c.level) << c.reading;
}

// The reading is a bit mask and the frame is one more than its highest set bit: 5.0 is binary 101,
// highest bit 2, so frame 3. A strip of 17 frames looks at 16 bits, so 65536 (bit 16) shows
// nothing and 65537 counts as bit 0 alone. With 2 frames just bit 0 counts, which is why 2.0 gives
// frame 0.
TEST (MeterRulesTest, SegmentMaskShowsOneMoreThanTheHighestLitSegment)
{
    struct Case
    {
        double reading;
        int frames;
        int frame;
    };
    const Case cases[] = {
        { 0.0, 17, 0 },     { 1.0, 17, 1 },   { 5.0, 17, 3 },   { 32768.0, 17, 16 }, { 65536.0, 17, 0 },
        { 0.9, 17, 0 },     { 65537.0, 17, 1 }, { notANumber, 17, 0 }, { 1e30, 17, 16 },    { -1.0, 17, 16 },
        { 3.0, 2, 1 },      { 2.0, 2, 0 },
    };
    for (const auto& c : cases)
    {
        const float level = MeterRules::segmentMask (c.reading, c.frames);
        // The rule returns a level from 0 to 1, not a frame, so it is scaled back by the last
        // frame index. Frame 3 of 17 comes back as 3/16, and times 16 gives 3 again; rounding
        // absorbs the float error.
        EXPECT_EQ ((int) std::lround (level * (float) (c.frames - 1)), c.frame) << c.reading << " on " << c.frames;
    }
}

TEST (MeterRulesTest, LampThresholdHasThreeStages)
{
    struct Case
    {
        double reading;
        int frames;
        int frame;
    };
    // Infinity gives frame 0 while the finite 7.0 gives the top frame, so a reading that is not
    // finite must be caught before the thresholds are compared.
    const Case cases[] = { { 0.0, 3, 0 }, { 0.48, 3, 0 }, { 0.481, 3, 1 }, { 0.9499, 3, 1 }, { 0.95, 3, 2 },
                           { 7.0, 3, 2 }, { 0.95, 2, 1 }, { notANumber, 3, 0 },   { -infinity, 3, 0 },  { infinity, 3, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (MeterRules::lampThreshold (c.reading, c.frames), c.frame) << c.reading;
}

// Red is the byte at bit 16 and green the byte at bit 8. Red is tested first and gives frame 2,
// green above 96 gives frame 1, anything else 0. The flag decides whether red equal to 224 counts:
// with red 224 and green 97 the answer is 2 when it does, and falls through to green's 1 when it
// does not.
TEST (MeterRulesTest, ColourLampsLetRedWinAndDifferOnlyAtTheRedThreshold)
{
    struct Case
    {
        double reading;
        int inclusive, exclusive;   // frames with the red threshold reached / exceeded
    };
    const Case cases[] = {
        { 224.0 * 65536, 2, 0 },                  { 225.0 * 65536, 2, 2 },
        { 97.0 * 256, 1, 1 },                     { 96.0 * 256, 0, 0 },
        { 230.0 * 65536 + 200.0 * 256, 2, 2 },    { 224.0 * 65536 + 97.0 * 256, 2, 1 },
        { 0.0, 0, 0 },                            { notANumber, 0, 0 },
        { infinity, 0, 0 },                            { 0xFFFFFF, 2, 2 },
        { 1e30, 0, 0 },   // saturates to a value whose colour bytes are clear
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (MeterRules::colourLamp (c.reading, 224, true, 96, 3), c.inclusive) << c.reading;
        EXPECT_EQ (MeterRules::colourLamp (c.reading, 224, false, 96, 3), c.exclusive) << c.reading;
    }
    // Full red would ask for frame 2, but a strip of 2 frames ends at index 1.
    EXPECT_EQ (MeterRules::colourLamp (0xFF0000, 224, true, 96, 2), 1) << "limited to the last frame";
}

// Green and blue are dropped and red is raised to at least 0x80, with full alpha. 8454143 is
// 0x80FFFF, so its red is exactly the floor; one more is 0x810000, the first value to show
// brighter. Readings that are not finite, or are as large as 1e300, land on the floor too.
TEST (MeterRulesTest, RedLampsNeverShowDarkerThanHalfRed)
{
    struct Case
    {
        double reading;
        uint32_t colour;
    };
    const Case cases[] = { { 0.0, 0xFF800000 },       { 65280.0, 0xFF800000 },   { 8454143.0, 0xFF800000 },
                           { 8519680.0, 0xFF820000 }, { 16711680.0, 0xFFFF0000 }, { 16777215.0, 0xFFFF0000 },
                           { notANumber, 0xFF800000 },       { -infinity, 0xFF800000 },      { 1e300, 0xFF800000 },
                           { 8388608.0, 0xFF800000 }, { 8454144.0, 0xFF810000 } };
    for (const auto& c : cases)
        EXPECT_EQ (MeterRules::redWithFloor (c.reading), c.colour) << c.reading;
}

// The offset is added before the limits apply: 0.3 + 0.4 gives 0.7, and 0.9 + 0.4 is cut to 1.0.
// Infinity falls to the lowest opacity like NaN, whereas a huge finite reading such as 1e300
// reaches the highest.
TEST (MeterRulesTest, OpacityIsTheReadingPlusItsOffsetWithinItsLimits)
{
    struct Case
    {
        double reading;
        float offset, lowest, highest, opacity;
    };
    const Case cases[] = {
        { 0.3, 0.4f, 0.4f, 1.0f, 0.7f }, { 0.9, 0.4f, 0.4f, 1.0f, 1.0f }, { 0.0, 0.4f, 0.4f, 1.0f, 0.4f },
        { -5.0, 0.4f, 0.4f, 1.0f, 0.4f }, { 0.1, 0.0f, 0.2f, 1.0f, 0.2f }, { 0.5, 0.0f, 0.2f, 1.0f, 0.5f },
        { notANumber, 0.0f, 0.2f, 1.0f, 0.2f },  { infinity, 0.0f, 0.2f, 1.0f, 0.2f }, { 1e300, 0.0f, 0.2f, 1.0f, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (MeterRules::opacity (c.reading, c.offset, c.lowest, c.highest), c.opacity, 1e-6) << c.reading;
}

TEST (MeterRulesTest, InCircuitLampIsLitOnlyWhileNotBypassed)
{
    EXPECT_EQ (MeterRules::inCircuitLamp (false), 1.0f);
    EXPECT_EQ (MeterRules::inCircuitLamp (true), 0.0f);
    // A frame's level is its index over the last index, so frame 1 of 3 is 1/2. A strip of one
    // frame has a last index of 0 and must give 0 rather than divide by it.
    EXPECT_EQ (MeterRules::levelOfFrame (2, 3), 1.0f);
    EXPECT_EQ (MeterRules::levelOfFrame (1, 3), 0.5f);
    EXPECT_EQ (MeterRules::levelOfFrame (1, 1), 0.0f);
}

// Each case lists the frames of the panel's indicators twice, because panels differ in when they
// first read. The frame is the level, held to 0..1, times the last frame index and rounded: on 90
// frames 0.5 × 89 = 44.5 gives 45, and on 120 frames 0.25 × 119 = 29.75 gives 30.
TEST_F (PanelB, MetersShowTheirReadingsFromConstructionOrFromTheFirstUpdate)
{
    struct Case
    {
        const char* code;
        std::vector<double> readings;
        std::vector<int> atConstruction, afterUpdate;
    };
    const Case cases[] = {
        { "GYRAF_G24", { 0.5 }, { 0 }, { 45 } },   // waits for its first update
        { "GYRAF_G24", { 1.7 }, { 0 }, { 89 } },
        { "TC_CV", { 0.0, 0.25 }, { 0, 30 }, { 0, 30 } },
        { "TC_CV", { 1.0, 2.0 }, { 119, 119 }, { 119, 119 } },
        { "TC_CV", { -0.5 }, { 0, 0 }, { 0, 0 } },   // one reading: the right meter rests
        { "MA_VAMU_V9", { 0.25, 1.0 }, { 22, 89 }, { 22, 89 } },
        { "MA_VAMU_V9", { 1.5, notANumber }, { 89, 0 }, { 89, 0 } },
        { "AV_VT737SP", { 0.25 }, { 0 }, { 22 } },
        { "AV_VT737SP", { 3.0 }, { 0 }, { 89 } },
        { "MAS_MLA2", { 1.5 }, { 89, 0 }, { 89, 0 } },
        { "MAS_MLA2", { -1.0, 0.5 }, { 0, 45 }, { 0, 45 } },
        // Colour lamps, then the light bars; the bars read from construction on.
        { "RND_MBT", { 0, 0, 0, 0, 1.0, 5.0 }, { 0, 0, 1, 3 }, { 0, 0, 1, 3 } },
        { "RND_MBT", { 0, 0, 0, 0, 32768.0, 65536.0 }, { 0, 0, 16, 0 }, { 0, 0, 16, 0 } },
        { "RND_MBT", { 0, 0, 0, 0, 0.9, infinity }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        // Names the panel in a failure message, since the same assertions run for each row.
        SCOPED_TRACE (c.code);
        auto panel = build (c.code, c.readings);
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (indicatorFrames (*panel), c.atConstruction);
        panel->updateMeters();
        EXPECT_EQ (indicatorFrames (*panel), c.afterUpdate);
    }
}

TEST_F (PanelB, GyrafG24MeterDrawsFrame45ForHalfScale)
{
    auto panel = build ("GYRAF_G24", { 0.5 });
    ASSERT_NE (panel, nullptr);
    const auto& sheet = *panel->getSheet();
    auto& meter = sheet.get<Indicator> (16);
    // The drawn pixels are checked as well as the stored frame number, at rest first, so a meter
    // that changed its state without repainting correctly would fail.
    EXPECT_EQ (rkw::test::frameAt (PanelInspector::render (*panel), meter.getX(), meter.getY()), 0);
    panel->updateMeters();
    EXPECT_EQ (rkw::test::frameAt (PanelInspector::render (*panel), meter.getX(), meter.getY()), 45);

    // Control goes in after Bypass, the meter last.
    const auto z = [&] (size_t w) { return panel->getIndexOfChildComponent (&sheet.component (w)); };
    // A larger child index is nearer the front. Component numbers follow the control list, so this
    // order has to be made on purpose and would be lost if children were simply added by number.
    EXPECT_GT (z (12), z (15));
    EXPECT_EQ (z (16), 16);

    panel->setLinkMode (EquipComp::linkAbsolute);
    auto& releaseL = slider (*panel, 6);
    auto& releaseR = slider (*panel, 7);
    // Picks the end of the range that the slider is not at, so the change is real whatever value
    // the session started with. Setting the current value again would notify nobody.
    const double target = releaseL.getValue() == releaseL.getMaximum() ? releaseL.getMinimum() : releaseL.getMaximum();
    releaseL.setValue (target, juce::sendNotificationSync);
    EXPECT_TRUE (pumpUntil ([&] { return releaseR.getValue() == target; }, 3000));
    // Controls 12 to 15 serve both channels and have no partner. Neither end of a link may be one
    // of them, or moving a channel control would drag a shared one along.
    for (auto& link : panel->getSliderLinks())
        for (int shared : { 12, 13, 14, 15 })
            EXPECT_TRUE (link.a != &slider (*panel, shared) && link.b != &slider (*panel, shared)) << shared;
}

// The colour lamps start fully transparent and get their first colour from updateMeters. A panel
// with an empty list of readings must still reach the dark red floor at that update, just as a
// reading of 0 does.
TEST_F (PanelB, Fr315LampsShowOnlyTheRedOfTheirReadingFromTheFirstUpdate)
{
    struct Case
    {
        std::vector<double> readings;
        uint32_t upper, lower;
    };
    const Case cases[] = {
        { { 0.0, 65280.0 }, 0xFF800000, 0xFF800000 },
        { { 8454143.0, 8519680.0 }, 0xFF800000, 0xFF820000 },
        { { 16711680.0, 16777215.0 }, 0xFFFF0000, 0xFFFF0000 },
        { {}, 0xFF800000, 0xFF800000 },   // no readings at all
        { { notANumber, -infinity }, 0xFF800000, 0xFF800000 },
    };
    for (const auto& c : cases)
    {
        auto panel = build ("FR_315", c.readings);
        ASSERT_NE (panel, nullptr);
        auto& upper = panel->getSheet()->get<RGBIndicator> (41);
        auto& lower = panel->getSheet()->get<RGBIndicator> (42);
        EXPECT_EQ (upper.getColour(), 0u) << "transparent until the first update";
        EXPECT_EQ (lower.getColour(), 0u);
        panel->updateMeters();
        EXPECT_EQ (upper.getColour(), c.upper);
        EXPECT_EQ (lower.getColour(), c.lower);
    }

    auto panel = build ("FR_315");
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getSliderLinks().size(), 17u);
    ASSERT_EQ (panel->getButtonLinks().size(), 1u);
    panel->setLinkMode (EquipComp::linkAbsolute);
    auto& variL = button (*panel, 33);
    auto& variR = button (*panel, 35);
    // Flipping the current state guarantees a change, and so a notification, whatever state the
    // session gave the button.
    variL.setToggleState (! variL.getToggleState(), juce::sendNotificationSync);
    EXPECT_TRUE (pumpUntil ([&] { return variR.getToggleState() == variL.getToggleState(); }, 3000));
}

// The lamp follows the bypass control, not the meter readings. Both readings are 1.0 in each case,
// so a lamp wired to them would be lit in the bypassed case, where frame 0 is expected.
TEST_F (PanelB, FaTmeqLampIsLitWhileInCircuitWhateverMovesBypass)
{
    auto* bypassParam = sim.session().instanceParams ("FA_TMEQ_1").at (24);
    struct Case
    {
        bool bypassed;
        int lamp;
    };
    for (const auto& c : { Case { false, 1 }, Case { true, 0 } })
    {
        // Set before the panel is built, so that the first check sees the state taken up in
        // construction and not a later change.
        bypassParam->setValueNotifyingHost (c.bypassed ? 1.0f : 0.0f);
        auto panel = build ("FA_TMEQ", { 1.0, 1.0 });
        ASSERT_NE (panel, nullptr);
        auto& lamp = panel->getSheet()->get<Indicator> (49);
        EXPECT_EQ (lamp.getCurrentFrame(), c.lamp) << "at construction, bypassed " << c.bypassed;
        panel->updateMeters();
        EXPECT_EQ (lamp.getCurrentFrame(), c.lamp) << "readings never reach it";

        auto& bypass = button (*panel, 24);
        bypass.setToggleState (! c.bypassed, juce::sendNotificationSync);
        EXPECT_EQ (lamp.getCurrentFrame(), 1 - c.lamp) << "a click";
        // Undoes the click through the parameter, as a host would, so the lamp has to return to
        // its first frame. The click above is checked at once, but this path is given time to
        // arrive.
        bypassParam->setValueNotifyingHost (c.bypassed ? 1.0f : 0.0f);
        EXPECT_TRUE (pumpUntil ([&] { return lamp.getCurrentFrame() == c.lamp; }, 3000)) << "automation";
    }

    auto panel = build ("FA_TMEQ");
    ASSERT_NE (panel, nullptr);
    panel->setLinkMode (EquipComp::linkAbsolute);
    auto& qLeft = slider (*panel, 16);
    auto& qRight = slider (*panel, 21);
    qLeft.setValue (0.0, juce::sendNotificationSync);
    // Each press on the left Q moves it one position on and wraps at the end: from 0 it goes 1, 2,
    // 0. The wait asks for both sliders in one condition, so the right one has to keep up at each
    // step, the wrap included.
    for (double expected : { 1.0, 2.0, 0.0 })
    {
        qLeft.mouseDown (rkw::test::mouseEventFor (qLeft, juce::ModifierKeys::leftButtonModifier));
        EXPECT_TRUE (pumpUntil ([&] { return qLeft.getValue() == expected && qRight.getValue() == expected; }, 3000))
            << expected;
    }
}

TEST_F (PanelB, MaqLampsStepOnlyWhileTheirBandIsEnabledAndHideWhileItIsNot)
{
    auto panel = build ("GR_MAQ2NV");
    ASSERT_NE (panel, nullptr);
    auto& maq = dynamic_cast<GR_MAQ2NV&> (*panel);
    // Control numbers of one band: its enable button, the slider that shows its lamp, and how many
    // positions that lamp steps through.
    struct Band
    {
        int enable, lamp, positions;
    };
    const Band bands[] = { { 2, 5, 2 }, { 6, 9, 3 }, { 10, 13, 3 }, { 14, 17, 2 } };

    for (size_t b = 0; b < 4; ++b)
    {
        SCOPED_TRACE (b);
        auto& enable = button (*panel, bands[b].enable);
        auto& lamp = slider (*panel, bands[b].lamp);
        // Both start as true so that a false result can come only from the call. The lamp must let
        // clicks through, as the step button and not the slider is what the user presses.
        bool self = true, children = true;
        lamp.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children);
        enable.setToggleState (false, juce::sendNotificationSync);
        EXPECT_FALSE (lamp.isVisible());
        lamp.setValue (0.0, juce::sendNotificationSync);
        maq.getStepButton (b).triggerClick();
        // triggerClick posts its click instead of delivering it. Without running the loop here,
        // the value would still be 0 simply because the click had not arrived, and the check would
        // prove nothing.
        rkw::test::pumpPosted (rkw::test::failAfterMs);
        EXPECT_EQ (lamp.getValue(), 0.0) << "a disabled band does not step";

        enable.setToggleState (true, juce::sendNotificationSync);
        EXPECT_TRUE (lamp.isVisible());
        std::vector<double> seen;
        for (int click = 0; click < bands[b].positions; ++click)
        {
            // Steps count up from 0 and the last click wraps: with 3 positions the values are 1,
            // 2, 0, with 2 positions 1, 0.
            const double expected = click + 1 == bands[b].positions ? 0.0 : click + 1.0;
            maq.getStepButton (b).triggerClick();
            EXPECT_TRUE (pumpUntil ([&] { return lamp.getValue() == expected; }, 3000)) << "click " << click;
        }
    }

    // Bypass L drives the lamp, whether clicked or automated.
    auto& led = panel->getSheet()->get<LED> (27);
    auto& bypass = button (*panel, 0);
    bypass.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (led.getState());
    // Goes through the parameter while the button is still on, so the LED can go dark only if a
    // change from outside reaches it as a click does.
    sim.session().instanceParams ("GR_MAQ2NV_1").at (0)->setValueNotifyingHost (0.0f);
    EXPECT_TRUE (pumpUntil ([&] { return ! led.getState(); }, 3000));
}

// Hiding a lamp uncovers whatever lies beneath it. Two bands use the two-stage picture and two the
// three-stage one, each at its own place, and mixing them up would show the wrong lamp count.
TEST_F (PanelB, MaqDrawsTheAllOffPictureWhereADisabledBandsLampWouldBe)
{
    auto panel = build ("GR_MAQ2NV");
    ASSERT_NE (panel, nullptr);
    for (int enable : { 2, 6, 10, 14 })
        button (*panel, enable).setToggleState (false, juce::sendNotificationSync);
    const auto twoStage = PanelImages::load ("GR_MAQ2NV/light_2_stage_alloff.png");
    const auto threeStage = PanelImages::load ("GR_MAQ2NV/light_3_stage_alloff.png");
    // An image that failed to load would give size 0 and blank pixels, so the comparison below
    // needs both files first.
    ASSERT_TRUE (twoStage.isValid() && threeStage.isValid());

    struct Case
    {
        int x, y, lamp;
        const juce::Image* picture;
    };
    const Case cases[] = { { 122, 20, 5, &twoStage }, { 205, 20, 9, &threeStage }, { 292, 20, 13, &threeStage },
                           { 385, 20, 17, &twoStage } };
    const auto picture = PanelInspector::render (*panel);
    rkw::test::savePicture (picture, "gr_maq2nv-all-off");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        EXPECT_FALSE (slider (*panel, c.lamp).isVisible());
        // Compares the middle pixel of each picture, offset by its place on the panel, which stays
        // clear of the edges.
        const auto centre = juce::Point<int> (c.picture->getWidth() / 2, c.picture->getHeight() / 2);
        EXPECT_EQ (picture.getPixelAt (c.x + centre.x, c.y + centre.y).getARGB(),
                   c.picture->getPixelAt (centre.x, centre.y).getARGB());
    }

    // Enabled again, the lamp shows its own frame there.
    auto& lamp = slider (*panel, 9);
    button (*panel, 6).setToggleState (true, juce::sendNotificationSync);
    lamp.setValue (2.0, juce::sendNotificationSync);
    EXPECT_EQ (rkw::test::frameAt (PanelInspector::render (*panel), 205, 20), 2);
}

// The first two readings drive the colour lamps and the next two the opacities. Red exactly 224
// lights the first lamp but not the second. Green adds 0.4 to its reading and red adds nothing but
// never drops under 0.2, so 0.3 and 0.1 give 0.7 and 0.2.
TEST_F (PanelB, MbtColourLampsAndOpacityLamps)
{
    struct Case
    {
        std::vector<double> readings;
        int lamp1, lamp2;
        float green, red;
    };
    const Case cases[] = {
        { { 224.0 * 65536, 224.0 * 65536, 0.3, 0.1 }, 2, 0, 0.7f, 0.2f },
        { { 225.0 * 65536, 225.0 * 65536, 0.9, 0.5 }, 2, 2, 1.0f, 0.5f },
        { { 97.0 * 256, 97.0 * 256, 0.0, 2.0 }, 1, 1, 0.4f, 1.0f },
        { { 96.0 * 256, 96.0 * 256, -1.0, -1.0 }, 0, 0, 0.4f, 0.2f },
        { { 230.0 * 65536 + 200 * 256, 230.0 * 65536 + 200 * 256, notANumber, notANumber }, 2, 2, 0.4f, 0.2f },
        { {}, 0, 0, 0.4f, 0.2f },
    };
    for (const auto& c : cases)
    {
        auto panel = build ("RND_MBT", c.readings);
        ASSERT_NE (panel, nullptr);
        const auto& sheet = *panel->getSheet();
        auto& green = sheet.get<LED> (28);
        auto& red = sheet.get<LED> (29);
        EXPECT_TRUE (green.getState() && red.getState());
        // Both lamps are on from the start at opacity 0.4, and updateMeters then changes the
        // opacity, not the state.
        EXPECT_NEAR (green.getAlpha(), 0.4f, 0.01f);
        EXPECT_NEAR (red.getAlpha(), 0.4f, 0.01f);
        EXPECT_EQ (sheet.get<Indicator> (26).getCurrentFrame(), 0) << "dark until the first update";
        panel->updateMeters();
        EXPECT_EQ (sheet.get<Indicator> (26).getCurrentFrame(), c.lamp1);
        EXPECT_EQ (sheet.get<Indicator> (27).getCurrentFrame(), c.lamp2);
        // A component keeps its opacity as one byte.
        EXPECT_NEAR (green.getAlpha(), c.green, 0.005f);
        EXPECT_NEAR (red.getAlpha(), c.red, 0.005f);
    }

    auto panel = build ("RND_MBT");
    ASSERT_NE (panel, nullptr);
    const auto& sheet = *panel->getSheet();
    EXPECT_EQ (panel->getIndexOfChildComponent (&sheet.component (25)), panel->getNumChildComponents() - 1)
        << "Bypass lies above everything";
    auto& white = sheet.get<juce::Button> (12);
    auto& loHi = sheet.get<juce::Button> (13);
    // The pair is tried from both ends, so the link must work in both directions. No link mode is
    // set on this panel beforehand: these two follow each other regardless.
    for (auto* clicked : { &loHi, &white })
    {
        const bool on = ! clicked->getToggleState();
        clicked->setToggleState (on, juce::sendNotificationSync);
        auto& other = clicked == &loHi ? white : loHi;
        EXPECT_TRUE (pumpUntil ([&] { return other.getToggleState() == on; }, 3000));
    }
}

TEST_F (PanelB, MeaEnableSwitchesFollowOrStayOppositeAndTheMiddleControlsStayAlone)
{
    auto panel = build ("MAS_MEA2");
    ASSERT_NE (panel, nullptr);
    auto& ch1 = button (*panel, 12);
    auto& ch2 = button (*panel, 13);
    auto& msMode = button (*panel, 26);
    auto& spread = slider (*panel, 27);
    EXPECT_EQ (panel->getSliderLinks().size(), 12u);
    EXPECT_EQ (panel->getButtonLinks().size(), 1u);
    for (auto& link : panel->getSliderLinks())
        EXPECT_TRUE (link.a != &spread && link.b != &spread);

    // The states before linking, the click on channel 1, and where channel 2 must end. In Relative
    // the pair keeps the relation it had: true/false stays opposite, true/true stays equal. A
    // click that repeats the present state, as in the fourth row, moves nothing.
    struct Case
    {
        int mode;
        bool ch1Before, ch2Before, ch1Click, ch2After;
    };
    const Case cases[] = {
        { EquipComp::linkAbsolute, true, true, false, false },
        { EquipComp::linkAbsolute, false, true, true, true },   // entering Absolute copies left to right
        { EquipComp::linkRelative, true, false, false, true },  // inverted: kept opposite
        { EquipComp::linkRelative, true, false, true, false },
        { EquipComp::linkRelative, true, true, false, false },
        { EquipComp::linkNone, true, true, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        // Linking is off while the starting states are set. Otherwise a mode left over from the
        // row before would let ch1 move ch2, and a mixed start could not be made.
        panel->setLinkMode (EquipComp::linkNone);
        ch1.setToggleState (c.ch1Before, juce::sendNotificationSync);
        ch2.setToggleState (c.ch2Before, juce::sendNotificationSync);
        const bool msBefore = msMode.getToggleState();
        panel->setLinkMode (c.mode);
        ch1.setToggleState (c.ch1Click, juce::sendNotificationSync);
        EXPECT_TRUE (pumpUntil ([&] { return ch2.getToggleState() == c.ch2After; }, 3000));
        // Where channel 2 is expected to stay as it is, the wait above succeeds at once. Running
        // the posted messages and checking again catches a partner that moves late.
        rkw::test::pumpPosted (rkw::test::failAfterMs);
        EXPECT_EQ (ch2.getToggleState(), c.ch2After);
        EXPECT_EQ (msMode.getToggleState(), msBefore);
    }
}

// Each row names two control numbers, whether they are sliders or buttons, and whether the right
// one should follow. Rows that expect no movement matter as much: they guard shared controls and
// the unlinked mode.
TEST_F (PanelB, SimpleLinkCasesOfTheTwoChannelPanels)
{
    struct Case
    {
        const char* code;
        int mode;
        bool slider;
        int left, right;
        bool follows;
    };
    const Case cases[] = {
        { "TC_CV", EquipComp::linkAbsolute, true, 0, 15, true },     // Presence
        { "TC_CV", EquipComp::linkAbsolute, false, 5, 11, true },    // LPF
        { "MA_VAMU_V9", EquipComp::linkAbsolute, false, 6, 9, true }, // SCHP L / SC HP R
        { "MA_VAMU_V9", EquipComp::linkAbsolute, true, 7, 2, false }, // Dual Input moves nothing
        { "AD_HAM2", EquipComp::linkAbsolute, false, 1, 10, true },   // High Cut
        { "AD_HAM2", EquipComp::linkNone, false, 1, 10, false },
        { "EAR_825Q", EquipComp::linkAbsolute, true, 4, 5, true },
        { "MAS_MLA2", EquipComp::linkAbsolute, false, 6, 14, true },  // Comp In
        { "MAS_MLA2", EquipComp::linkAbsolute, false, 7, 14, false }, // Link stays alone
        { "GR_MAQ2NV", EquipComp::linkAbsolute, true, 1, 18, true },
        { "GR_MAQ2NV", EquipComp::linkNone, true, 1, 18, false },
        { "CS_HEDD", EquipComp::linkAbsolute, true, 0, 1, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.code) + " " + juce::String (c.left));
        // A new panel per row, so one row's link mode does not carry over into the next.
        auto panel = build (c.code);
        ASSERT_NE (panel, nullptr);
        panel->setLinkMode (c.mode);
        expectPartnerFollows (*panel, c.slider, c.left, c.right, c.follows);
    }
}

TEST_F (PanelB, ChildOrderOfTheSelectorFirstFilter)
{
    auto panel = build ("IC_EE");
    ASSERT_NE (panel, nullptr);
    ASSERT_EQ (panel->getNumChildComponents(), 2);
    // The two children lie in reverse of their numbers: component 1 is at the back and component 0
    // in front of it.
    EXPECT_EQ (panel->getChildComponent (0), &panel->getSheet()->component (1));
    EXPECT_EQ (panel->getChildComponent (1), &panel->getSheet()->component (0));
    // The factory answers a unit it cannot build with a null pointer, so callers have to test the
    // result before use.
    EXPECT_EQ (PanelFactory::create ({ sim.session(), unitWith ("IC_EE", {}), {}, nullptr, nullptr }), nullptr);
}

TEST_F (PanelB, AListOneShortFailsAtItsLastControlAndTheFactoryLogsIt)
{
    for (auto* code : codesOfThisSet)
    {
        SCOPED_TRACE (code);
        expectAShortListFailsAtItsLastControl (unitWith (code, {}));
    }
}

namespace
{
// Adds one unit per code, named with the code and _1. The first id, 30, has to agree with the
// counter in the wire test below.
void addThisSet (rkw::sim::Scenario& scenario)
{
    std::vector<std::pair<std::string, std::string>> units;
    for (auto* code : codesOfThisSet)
        units.push_back ({ code, std::string (code) + "_1" });
    rkw::test::addUnitsTo (scenario, 30, units, 6);
}
}

// On the wire: each control's change arrives as its own SET_CONTROL with the
// parameter's value in its range; a state load is one CONTROLS message.
TEST (PanelBWire, EveryControlSendsItsIndexAndValueAndAStateLoadIsOneMessage)
{
    // This test has no fixture, so it registers the panels and provides the shared data itself,
    // both before the session starts. Being declared earlier, the data is also released after the
    // session has gone.
    EquipmentPanels::install();
    rkw::test::ScopedSharedData pack { rkw::test::packSharedData() };
    SimSession sim { true, addThisSet };
    int id = 30;
    for (auto* code : codesOfThisSet)
    {
        SCOPED_TRACE (code);
        // The id rises by one per code in array order, matching the order in which addThisSet
        // added the units.
        rkw::test::expectControlsAndStateLoadOnTheWire (sim, id++, true);
    }
}
