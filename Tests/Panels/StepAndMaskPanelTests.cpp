// Panels whose meters report lit segments as bit masks, whose stepped
// settings are changed by step buttons, and the two-page channel strip.
#include "BB_HG2.h"
#include "EL_DIST.h"
#include "EquipmentPanels.h"
#include "Indicator.h"
#include "MessagePump.h"
#include "PanelFactory.h"
#include "PanelInspector.h"
#include "PanelSheet.h"
#include "PanelTestSupport.h"
#include "ParameterIndexOutOfRange.h"
#include "LTL_SB.h"
#include "SSL_4000.h"
#include "SliderCustom.h"
#include "StepButton.h"
#include "SimSession.h"

#include "PanelFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

using rkw::test::failAfterMs;
using rkw::test::pumpUntil;
using rkw::test::SimSession;

namespace
{
// NaN stands in the case tables as a reading or setting without a value. The expected answers
// treat it as zero: no lamps, a needle at rest, and a step that lands on position 0.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Adds two helpers to the shared fixture: one fetches the parameters of a named instance, the
// other finds the control at which a panel's constructor gives up.
struct MaskPanelTest : rkw::test::PanelFixture
{
    // Takes the name of an instance, such as EL_DIST_2, whereas build is given the model name
    // without the number.
    const rkw::AudioParameter::ParameterList& paramsOf (const char* instance)
    {
        return sim.session().instanceParams (instance);
    }

    // The control index at which a list of the first length parameters stops the build.
    template <typename Panel>
    int failingIndex (const char* instance, size_t length)
    {
        // The full list is taken by reference and only its first entries are copied, so the
        // session's own list stays whole. The length must not exceed the list's size, or the
        // iterator would run past the end.
        const auto& full = paramsOf (instance);
        const rkw::AudioParameter::ParameterList shortList (full.begin(), full.begin() + (long) length);
        try
        {
            // Constructing the panel type directly lets its exception reach the handler below. An
            // exception of another type is not caught here and fails the test.
            Panel panel (sim.session(), unitWith (instance, {}), shortList);
        }
        catch (const ParameterIndexOutOfRange& e)
        {
            return e.index;
        }
        // No control has a negative index, so -1 tells the caller that the list was long enough
        // and the panel was built.
        return -1;
    }
};

// Takes an int because the panels' widget constants are used as ints in sums and initialiser
// lists, and casts once here for the sheet.
int frameOf (const PanelSheet& sheet, int widget)
{
    return sheet.get<Indicator> ((size_t) widget).getCurrentFrame();
}
}

// ---- SSL_4000 ----

TEST_F (MaskPanelTest, Ssl4000LampRowsShowTheHighestLitBitAndNeedlesTheirLevel)
{
    struct Case
    {
        double reading;
        int lampRowFrame;   // six-frame rows: bits 0 to 4
        int needleFrame;
    };
    // One reading is judged in two ways. A lamp row truncates it to a mask and shows the highest
    // lit bit of the five plus one: 7 is bits 0 to 2, so frame 3. A needle takes it as a level,
    // clamps it to 0 to 1 and scales it to 89 frames: 0.5 gives 44.5, rounded to 45. Hence -1
    // fills the row but leaves the needle at 0.
    const Case cases[] = {
        { 0.0, 0, 0 },
        { 7.0, 3, 89 },          // bits 0 to 2
        { 32.0, 0, 89 },         // bit 5 alone lies beyond the row
        { 31.0, 5, 89 },
        { 3.0, 2, 89 },
        { 5.9, 3, 89 },          // truncated to 5: bits 0 and 2
        { 0.5, 0, 45 },          // round (44.5)
        { -1.0, 5, 0 },          // every bit of the mask
        { 1.0e300, 5, 89 },      // saturates at the mask's range
        { notANumber, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reading);
        // Meters 0, 1 left lamp rows, 2, 3 right lamp rows, 4, 5 needles.
        auto panel = build ("SSL_4000", std::vector<double> (6, c.reading));
        // ASSERT leaves the test on failure, so the dereference that follows is reached only with
        // a panel.
        ASSERT_NE (panel, nullptr);
        const auto& sheet = *panel->getSheet();
        // Widgets are grouped by channel, two lamp rows and then the needle, so the needles sit at
        // offsets 2 and 5. The meter indices are grouped by kind instead, and the two orders must
        // not be mixed up.
        const int first = SSL_4000::firstIndicator;
        // The panel opens on the unit's present state.
        for (int row : { first, first + 1, first + 3, first + 4 })
            EXPECT_EQ (frameOf (sheet, row), c.lampRowFrame) << "widget " << row;
        for (int needle : { first + 2, first + 5 })
            EXPECT_EQ (frameOf (sheet, needle), c.needleFrame) << "widget " << needle;

        // Dropping all six readings to zero shows that a later update also brings the indicators
        // down. The readings go into the unit first, and updateMeters then carries them to the
        // widgets.
        for (int i = 0; i < 6; ++i)
            panel->getEquip()->setIndicatorValue (i, 0.0);
        panel->updateMeters();
        for (int i = first; i < first + 6; ++i)
            EXPECT_EQ (frameOf (sheet, i), 0) << "widget " << i;
    }

    // Each indicator reads its own meter index.
    auto panel = build ("SSL_4000", { 1.0, 3.0, 7.0, 15.0, 0.0, 1.0 });
    ASSERT_NE (panel, nullptr);
    const int first = SSL_4000::firstIndicator;
    // With six different roles the readings expose a swapped index. Offsets 0 and 1 read meters 0
    // and 1 (masks 1 and 3, frames 1 and 2), offset 2 reads meter 4 (level 0), offsets 3 and 4
    // read meters 2 and 3 (masks 7 and 15, frames 3 and 4), and offset 5 reads meter 5 (level 1,
    // frame 89).
    EXPECT_EQ (frameOf (*panel->getSheet(), first), 1);
    EXPECT_EQ (frameOf (*panel->getSheet(), first + 1), 2);
    EXPECT_EQ (frameOf (*panel->getSheet(), first + 2), 0);
    EXPECT_EQ (frameOf (*panel->getSheet(), first + 3), 3);
    EXPECT_EQ (frameOf (*panel->getSheet(), first + 4), 4);
    EXPECT_EQ (frameOf (*panel->getSheet(), first + 5), 89);
}

TEST_F (MaskPanelTest, Ssl4000ShowsEachChannelOnItsOwnTabOverOneSharedPicture)
{
    auto panel = build ("SSL_4000");
    ASSERT_NE (panel, nullptr);
    // A cast to a reference throws std::bad_cast if the factory chose another panel type, so no
    // null check is needed.
    auto& ssl = dynamic_cast<SSL_4000&> (*panel);
    auto& tabs = ssl.getTabs();
    ASSERT_EQ (tabs.getNumTabs(), 2);
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "LEFT", "RIGHT" }));
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);
    EXPECT_EQ (tabs.getTabContentComponent (0), &ssl.getPage (false));
    EXPECT_EQ (tabs.getTabContentComponent (1), &ssl.getPage (true));
    EXPECT_EQ (tabs.getBounds(), panel->getLocalBounds());
    EXPECT_EQ (tabs.getTabbedButtonBar().findColour (juce::TabbedButtonBar::frontTextColourId), juce::Colour (0xFFAFF2AFu));
    EXPECT_EQ (tabs.getTabbedButtonBar().findColour (juce::TabbedButtonBar::tabTextColourId), juce::Colour (0x99FFFFFFu));

    // The panel's size is the page picture's below the tab bar, not its background's.
    EXPECT_EQ (panel->getPanelWidth(), 960);
    // The tab bar takes 30 pixels and the page picture 318.
    EXPECT_EQ (panel->getPanelHeight(), 30 + 318);
    EXPECT_NE (panel->getPanelHeight(), panel->getBackground().getHeight());

    // Each page holds its channel's 23 controls, three indicators and three lamps, in that order.
    const auto& sheet = *panel->getSheet();
    // Two channels of 23 controls, 3 indicators and 3 lamps make 46 + 6 + 6 = 58.
    ASSERT_EQ (sheet.size(), 58u);
    for (bool right : { false, true })
    {
        SCOPED_TRACE (right ? "right" : "left");
        auto& page = ssl.getPage (right);
        ASSERT_EQ (page.getNumChildComponents(), 29);
        // The sheet numbers all controls before the indicators and those before the lamps, left
        // before right within each group. A page therefore draws its children from three separate
        // ranges, and each range needs its own start.
        const int controls = right ? SSL_4000::controlsPerSide : 0;
        const int indicators = SSL_4000::firstIndicator + (right ? 3 : 0);
        const int lamps = SSL_4000::firstLamp + (right ? 3 : 0);
        for (int z = 0; z < 29; ++z)
        {
            // Maps a child position to a sheet index. On the right page position 24 is past the 23
            // controls, so it becomes firstIndicator + 3 + 24 - 23, the fourth widget offset after
            // firstIndicator, which is that channel's second lamp row.
            const int widget = z < 23 ? controls + z : z < 26 ? indicators + z - 23 : lamps + z - 26;
            EXPECT_EQ (page.getChildComponent (z), &sheet.component ((size_t) widget)) << "z " << z;
        }
        // The same place on both pages.
        EXPECT_EQ (sheet.component ((size_t) controls + 12).getBounds(), sheet.component (12).getBounds());
    }
    // Widget order and parameter order differ. The first right-hand control is widget 23 but
    // drives control 1, because most pairs alternate left and right. Ch In breaks the pattern with
    // 28 on the left and 30 on the right.
    EXPECT_EQ (sheet.widget (23).row.control, 1);
    EXPECT_EQ (sheet.widget (14).row.control, 28) << "Ch In L";
    EXPECT_EQ (sheet.widget (23 + 14).row.control, 30) << "Ch In R";
    rkw::test::savePicture (PanelInspector::render (*panel), "ssl_4000_left");
    // A tabbed component shows only its current page, so the right channel has to be selected
    // before the second picture is drawn.
    tabs.setCurrentTabIndex (1);
    rkw::test::savePicture (PanelInspector::render (*panel), "ssl_4000_right");
}

TEST_F (MaskPanelTest, Ssl4000WithoutItsPagePictureIsOnlyItsTabBar)
{
    // createTempFile only picks an unused name; createDirectory then makes the empty folder.
    const auto empty = juce::File::createTempFile ("no-pictures");
    ASSERT_TRUE (empty.createDirectory());
    {
        // The inner block limits how long the empty folder is in use. The panel is declared later
        // and so is destroyed first, and both are gone before the folder is deleted.
        rkw::test::ScopedSharedData nothing (empty.getFullPathName());
        auto panel = build ("SSL_4000");
        ASSERT_NE (panel, nullptr);
        // The width comes from the page picture alone and drops to 0 without it, while the height
        // keeps the 30 pixels of the tab bar.
        EXPECT_EQ (panel->getPanelWidth(), 0);
        EXPECT_EQ (panel->getPanelHeight(), 30);
        EXPECT_TRUE (rkw::test::isBlank (rkw::test::render (dynamic_cast<SSL_4000&> (*panel).getPage (false))));
    }
    empty.deleteRecursively();
}

TEST_F (MaskPanelTest, Ssl4000ReadsTheLeftColumnBeforeTheRight)
{
    struct Case
    {
        size_t length;
        int failsAt;
    };
    // Left column: 0, 2, ..., 26, 28, 29, 32, 34, ..., 44; then 1, 3, ..., 27, 30, 31, 33, ..., 45.
    for (const auto& c : { Case { 0, 0 }, Case { 1, 2 }, Case { 30, 32 }, Case { 33, 34 }, Case { 45, 45 } })
    {
        SCOPED_TRACE (c.length);
        // The failing index is the first control in reading order that the short list lacks. With
        // one parameter control 0 binds and 2 fails; with 30, controls 28 and 29 still bind and 32
        // fails; with 45, the whole left column binds and the right one gets as far as 45.
        EXPECT_EQ (failingIndex<SSL_4000> ("SSL_4000_1", c.length), c.failsAt);
    }
}

TEST_F (MaskPanelTest, Ssl4000ChannelsFollowEachOtherAndTheLampsTheirSwitches)
{
    auto panel = build ("SSL_4000");
    ASSERT_NE (panel, nullptr);
    const auto& sheet = *panel->getSheet();
    // 20 slider pairs and 3 button pairs account for the 23 controls of a channel.
    EXPECT_EQ (panel->getSliderLinks().size(), 20u);
    EXPECT_EQ (panel->getButtonLinks().size(), 3u);
    // The panel links its two channels within itself, so it offers no single controls for linking.
    EXPECT_TRUE (panel->getLinkSliders().empty());
    EXPECT_TRUE (panel->getLinkButtons().empty());

    // The mode is set before the slider moves, since the move is what the other channel has to
    // follow. In absolute mode the follower takes the same value, 0.8.
    panel->setLinkMode (EquipComp::linkAbsolute);
    auto& lmfGainLeft = sheet.get<juce::Slider> (6);
    auto& lmfGainRight = sheet.get<juce::Slider> (23 + 6);
    lmfGainLeft.setValue (0.8, juce::sendNotificationSync);
    // The follower is awaited by running the message loop. The tolerance allows for a value that
    // came by way of a float: the float nearest to 0.8 is about 1.2e-8 away from the double.
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (lmfGainRight.getValue() - 0.8) < 1.0e-6; }, failAfterMs));

    auto& chInLeft = sheet.get<juce::Button> (14);
    // A control's counterpart on the right channel lies 23 widgets further on.
    auto& chInRight = sheet.get<juce::Button> (23 + 14);
    // Each channel has three lamps, so Ch In's lamp is offset 1 on the left and 1 + 3 = 4 on the
    // right.
    auto& lampLeft = sheet.get<juce::Button> (SSL_4000::firstLamp + 1);
    auto& lampRight = sheet.get<juce::Button> (SSL_4000::firstLamp + 4);
    // If the right switch were already on, the wait below would prove nothing about the link.
    ASSERT_FALSE (chInRight.getToggleState());
    chInLeft.setToggleState (true, juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return chInRight.getToggleState() && lampRight.getToggleState(); }, failAfterMs));
    EXPECT_TRUE (lampLeft.getToggleState());
    EXPECT_FALSE (sheet.get<juce::Button> (SSL_4000::firstLamp + 2).getToggleState()) << "Ch Out's lamp stays dark";
}

TEST_F (MaskPanelTest, Ssl4000LampsLetClicksThroughToThePage)
{
    auto panel = build ("SSL_4000");
    ASSERT_NE (panel, nullptr);
    auto& ssl = dynamic_cast<SSL_4000&> (*panel);
    const auto& sheet = *panel->getSheet();
    for (int lamp = SSL_4000::firstLamp; lamp < SSL_4000::firstLamp + 6; ++lamp)
    {
        SCOPED_TRACE (lamp);
        auto& widget = sheet.component ((size_t) lamp);
        const bool right = lamp >= SSL_4000::firstLamp + 3;
        // JUCE's getComponentAt finds nothing inside a hidden component, so the page holding the
        // lamp must be the current tab before it is asked.
        ssl.getTabs().setCurrentTabIndex (right ? 1 : 0);
        auto& page = ssl.getPage (right);
        ASSERT_EQ (widget.getParentComponent(), &page);
        // An empty lamp could not be hit anyway, and the check below would then pass without
        // showing that clicks go through.
        EXPECT_FALSE (widget.getBounds().isEmpty());
        // The mouse goes to whatever the hit test finds: the page beneath, never the lamp.
        EXPECT_EQ (page.getComponentAt (widget.getBounds().getCentre()), &page);
    }
    // The switches themselves take clicks.
    ssl.getTabs().setCurrentTabIndex (0);
    // A control is looked up in the same way as the lamps, which shows that the page does not
    // simply answer for everything on it.
    auto& flt = sheet.component (1);
    EXPECT_EQ (ssl.getPage (false).getComponentAt (flt.getBounds().getCentre()), &flt);
}

// ---- LTL_SB ----

namespace
{
// Gathers the frames in lamp order so that a whole pattern can be compared in one step, also
// inside a polling condition where a mix of old and new lamps must not count.
std::vector<int> mojoFrames (const PanelSheet& sheet)
{
    return { frameOf (sheet, LTL_SB::mojoLed1), frameOf (sheet, LTL_SB::mojoLed2), frameOf (sheet, LTL_SB::mojoLed3) };
}
}

TEST_F (MaskPanelTest, LtlSbStacksShowTheHighestOfTwentyBits)
{
    struct Case
    {
        double reading;
        int frame;
    };
    // Twenty bits share frames 0 to 19, so the expected frame is the count up to the highest lit
    // bit times 0.95, rounded. Bit 0 gives 0.95, frame 1; bit 9 gives 9.5, frame 10; bit 10 gives
    // 10.45, also frame 10; bit 19 gives 19. Bits from 20 up are ignored, so 1048577 counts as bit
    // 0 alone.
    const Case cases[] = {
        { 0.0, 0 },
        { 1.0, 1 },             // bit 0
        { 524288.0, 19 },       // bit 19 alone
        { 512.0, 10 },          // highest bit 9: round (9.5)
        { 1024.0, 10 },         // highest bit 10: round (10.45)
        { 1023.0, 10 },
        { 1048576.0, 0 },       // bit 20 lies beyond the stack
        { 1048577.0, 1 },
        { -1.0, 19 },
        { 3.9, 2 },             // truncated to 3
        { notANumber, 0 },
        { 1.0e300, 19 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reading);
        // The readings at the lamps' meter indices must never reach them.
        auto panel = build ("LTL_SB", { c.reading, 0.0, 1.0, 1.0, 1.0, 1.0 });
        ASSERT_NE (panel, nullptr);
        const auto& sheet = *panel->getSheet();
        EXPECT_EQ (frameOf (sheet, LTL_SB::upperStack), c.frame) << "at construction";
        EXPECT_EQ (frameOf (sheet, LTL_SB::lowerStack), 0);

        // The reading moves from the first meter to the second, which shows that each stack reads
        // its own index and that the upper one falls back to 0.
        panel->getEquip()->setIndicatorValue (0, 0.0);
        panel->getEquip()->setIndicatorValue (1, c.reading);
        panel->updateMeters();
        EXPECT_EQ (frameOf (sheet, LTL_SB::upperStack), 0);
        EXPECT_EQ (frameOf (sheet, LTL_SB::lowerStack), c.frame);
        // The readings at indices 2 to 5 have been 1 since the panel was built, yet the four lamps
        // stay dark because they take their state from the switches.
        EXPECT_EQ (mojoFrames (sheet), (std::vector<int> { 0, 0, 0 })) << "Mojo is out";
        EXPECT_EQ (frameOf (sheet, LTL_SB::toneLed), 0) << "Tone is off";
    }
}

TEST_F (MaskPanelTest, LtlSbMojoLampsShowTheTypeWhileMojoIsIn)
{
    auto panel = build ("LTL_SB");
    ASSERT_NE (panel, nullptr);
    // The concrete type is needed for showMojoType, which is called directly further down.
    auto& sb = dynamic_cast<LTL_SB&> (*panel);
    const auto& sheet = *panel->getSheet();
    auto& type = sheet.get<juce::Slider> (LTL_SB::mojoTypeKnob);
    auto& mojo = sheet.get<juce::Button> (LTL_SB::mojoInOut);
    EXPECT_EQ (mojoFrames (sheet), (std::vector<int> { 0, 0, 0 }));

    // With a synchronous notification the listeners run before the call returns, so the lamps are
    // checked at once, without running the message loop.
    mojo.setToggleState (true, juce::sendNotificationSync);
    struct Case
    {
        double type;
        std::vector<int> lamps;
    };
    // The patterns are a table and not a binary count: type 1 lights the third lamp alone, and
    // type 2 the first and third.
    const Case cases[] = {
        { 0.0, { 1, 0, 0 } },
        { 1.0, { 0, 0, 1 } },
        { 2.0, { 1, 0, 1 } },
        { 3.0, { 1, 1, 1 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        type.setValue (c.type, juce::sendNotificationSync);
        EXPECT_EQ (mojoFrames (sheet), c.lamps);
    }

    // A type the table does not know leaves the lamps as they are.
    for (int unknown : { -1, 4, 1000 })
    {
        // The last case above was type 3, so all three lamps are lit here. An unknown type that
        // cleared them or read beyond the table's end would be likely to show as another pattern.
        sb.showMojoType (unknown);
        EXPECT_EQ (mojoFrames (sheet), (std::vector<int> { 1, 1, 1 })) << unknown;
    }
    sb.showMojoType (1);
    EXPECT_EQ (mojoFrames (sheet), (std::vector<int> { 0, 0, 1 }));

    mojo.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (mojoFrames (sheet), (std::vector<int> { 0, 0, 0 })) << "Mojo out darkens all three";
    // The type changes while Mojo is out. The lamps must not show it yet, but the new type has to
    // be there when Mojo comes back in below.
    type.setValue (2.0, juce::sendNotificationSync);
    EXPECT_EQ (mojoFrames (sheet), (std::vector<int> { 0, 0, 0 })) << "and keeps them dark";

    // Automation reaches the lamps like a click does.
    const auto& params = paramsOf ("LTL_SB_1");
    // Parameter 1 switches Mojo and parameter 7 Tone. setValueNotifyingHost takes a normalised
    // value, so 1 is on and 0 is off.
    params[1]->setValueNotifyingHost (1.0f);
    // The expected pattern is that of type 2, chosen while the lamps were dark, and not that of
    // type 3, which was the last one shown.
    ASSERT_TRUE (pumpUntil ([&] { return mojoFrames (sheet) == std::vector<int> { 1, 0, 1 }; }, failAfterMs))
        << "Mojo in again shows the current type";
    params[7]->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return frameOf (sheet, LTL_SB::toneLed) == 1; }, failAfterMs));
    params[7]->setValueNotifyingHost (0.0f);
    ASSERT_TRUE (pumpUntil ([&] { return frameOf (sheet, LTL_SB::toneLed) == 0; }, failAfterMs));
}

TEST_F (MaskPanelTest, LtlSbOpensWithItsLampsShowingTheSwitches)
{
    const auto& params = paramsOf ("LTL_SB_1");
    // The parameters are changed before the panel exists, so no change arrives later to set the
    // lamps; they must pick up the state while being built. The type is given in its own units and
    // has to be converted to the normalised range first.
    params[0]->setValueNotifyingHost (params[0]->convertTo0to1 (3.0f));   // Mojo Type 3
    params[1]->setValueNotifyingHost (1.0f);                               // Mojo in
    params[7]->setValueNotifyingHost (1.0f);                               // Tone on
    auto panel = build ("LTL_SB");
    ASSERT_NE (panel, nullptr);
    const auto& sheet = *panel->getSheet();
    // Checked without running the message loop, so the lamps must be right as soon as the panel is
    // built.
    EXPECT_EQ (mojoFrames (sheet), (std::vector<int> { 1, 1, 1 }));
    EXPECT_EQ (frameOf (sheet, LTL_SB::toneLed), 1);
    // Although the switches drive these lamps, they still carry meter indices. The first has 2,
    // after the stacks' 0 and 1, and the others follow by their widget offset.
    for (int led : { LTL_SB::mojoLed1, LTL_SB::mojoLed2, LTL_SB::mojoLed3, LTL_SB::toneLed })
        EXPECT_EQ (sheet.get<Indicator> ((size_t) led).getMeterIndex(), led - LTL_SB::mojoLed1 + 2);
}

// ---- BB_HG2 ----

namespace
{
// Collects the lit segments as a set, so a case may list them in any order and a mismatch prints
// the exact segments. The loop is bounded by the bar's own number of segments.
std::set<int> litSegments (const FillBitMapIndicator& bar)
{
    std::set<int> lit;
    for (int s = 0; s < (int) bar.getSegmentRects().size(); ++s)
        if (bar.isSegmentLit (s))
            lit.insert (s);
    return lit;
}

// The count of 30 is fixed here and not taken from a bar, so a bar with too few segments fails the
// comparison.
std::set<int> allSegments()
{
    std::set<int> all;
    for (int s = 0; s < 30; ++s)
        all.insert (s);
    return all;
}

// The value of a parameter in its own units.
float plainValue (const juce::RangedAudioParameter& p)
{
    return p.convertFrom0to1 (p.getValue());
}
}

TEST_F (MaskPanelTest, BbHg2BarsLightOneSegmentPerBitFromTheBottomUp)
{
    struct Case
    {
        double reading;
        std::set<int> lit;   // segment 0 at the top shows bit 29, segment 29 at the bottom bit 0
    };
    // Bit b belongs to segment 29 - b. The reading 5.9 is truncated to mask 5, bits 0 and 2, and
    // so lights segments 29 and 27. Unlike a lamp row or a stack, a bar shows each bit by itself
    // and leaves the gaps between them dark.
    const Case cases[] = {
        { 0.0, {} },
        { 5.9, { 29, 27 } },            // mask 5: the bottom segment and the third from the bottom
        { 1.0, { 29 } },
        { 536870912.0, { 0 } },         // bit 29: the top segment
        { 1073741824.0, {} },           // bit 30 has no segment
        { -1.0, allSegments() },
        { 1.0e300, allSegments() },     // saturates at the mask's range
        { notANumber, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reading);
        auto panel = build ("BB_HG2", { c.reading, 0.0 });
        ASSERT_NE (panel, nullptr);
        auto& hg2 = dynamic_cast<BB_HG2&> (*panel);
        EXPECT_EQ (litSegments (hg2.getBar (0)), c.lit) << "at construction";
        EXPECT_TRUE (litSegments (hg2.getBar (1)).empty());

        // Swapping the readings shows that each bar follows its own meter and that the first one
        // goes dark again.
        panel->getEquip()->setIndicatorValue (0, 0.0);
        panel->getEquip()->setIndicatorValue (1, c.reading);
        panel->updateMeters();
        EXPECT_TRUE (litSegments (hg2.getBar (0)).empty());
        EXPECT_EQ (litSegments (hg2.getBar (1)), c.lit);
    }

    auto panel = build ("BB_HG2");
    ASSERT_NE (panel, nullptr);
    auto& bar = dynamic_cast<BB_HG2&> (*panel).getBar (1);
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (453, 16, 13, 120));
    ASSERT_EQ (bar.getSegmentRects().size(), 30u);
    // Segments repeat every 4 pixels, 3 lit and 1 gap: the last starts at 1 + 29 * 4 = 117 and
    // ends at 120, the bar's height.
    EXPECT_EQ (bar.getSegmentRects()[0], juce::Rectangle<int> (2, 1, 13, 3));
    EXPECT_EQ (bar.getSegmentRects()[29], juce::Rectangle<int> (2, 117, 13, 3));
}

TEST_F (MaskPanelTest, BbHg2MeterSelectIsSteppedByItsButtonAndItsKnobStaysHiddenButBound)
{
    auto panel = build ("BB_HG2");
    ASSERT_NE (panel, nullptr);
    auto& hg2 = dynamic_cast<BB_HG2&> (*panel);
    const auto& sheet = *panel->getSheet();
    auto& knob = sheet.get<SliderCustom> (BB_HG2::meterSelectKnob);
    auto& button = hg2.getMeterSelectButton();
    const auto& meterSelect = *paramsOf ("BB_HG2_1")[5];
    // The knob has no parent and no size, yet it must exist and stay bound, because it ties the
    // setting to its parameter while the button is what the user sees.
    EXPECT_EQ (knob.getParentComponent(), nullptr) << "never added";
    EXPECT_TRUE (knob.getBounds().isEmpty()) << "never placed";
    EXPECT_TRUE (knob.isBound());
    EXPECT_EQ (button.getName(), "Meter Select");
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (432, 141, 36, 20)) << "one half of its picture";
    EXPECT_EQ (panel->getComponentAt (button.getBounds().getCentre()), &button);

    // The loop below expects the steps 1, 2, 0, which holds only when starting from position 0.
    ASSERT_EQ (plainValue (meterSelect), 0.0f);
    for (float expected : { 1.0f, 2.0f, 0.0f })
    {
        SCOPED_TRACE (expected);
        // JUCE's triggerClick posts the click as a message instead of performing it, so nothing
        // changes until the message loop runs.
        button.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return plainValue (meterSelect) == expected; }, failAfterMs));
        EXPECT_EQ (knob.getValue(), (double) expected);
    }

    // The hidden knob still follows its parameter, and the button steps on from there.
    paramsOf ("BB_HG2_1")[5]->setValueNotifyingHost (1.0f);
    // A normalised 1 is the last of the three positions, 2. Waiting until the knob has followed
    // gives the next click a definite start, from which it wraps to 0.
    ASSERT_TRUE (pumpUntil ([&] { return knob.getValue() == 2.0; }, failAfterMs));
    button.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return plainValue (meterSelect) == 0.0f; }, failAfterMs));
}

TEST_F (MaskPanelTest, BbHg2AddsItsStepButtonBetweenTheKnobsAndLeavesMeterSelectOut)
{
    auto panel = build ("BB_HG2");
    ASSERT_NE (panel, nullptr);
    auto& hg2 = dynamic_cast<BB_HG2&> (*panel);
    const auto& sheet = *panel->getSheet();
    // Comparing whole lists of pointers checks the order and also rules out extra or missing
    // children. The button stands where widget 5, the hidden knob, would have been.
    std::vector<juce::Component*> expected;
    for (size_t w : { 0u, 1u, 2u, 3u, 4u })
        expected.push_back (&sheet.component (w));
    expected.push_back (&hg2.getMeterSelectButton());
    for (size_t w : { 6u, 7u, 8u, 9u, 10u })
        expected.push_back (&sheet.component (w));
    expected.push_back (&hg2.getBar (0));
    expected.push_back (&hg2.getBar (1));
    std::vector<juce::Component*> children;
    for (int z = 0; z < panel->getNumChildComponents(); ++z)
        children.push_back (panel->getChildComponent (z));
    EXPECT_EQ (children, expected);
    EXPECT_TRUE (panel->getLinkSliders().empty());
    EXPECT_TRUE (panel->getLinkButtons().empty());
    // A list of five parameters covers indices 0 to 4, so a failure at 5 shows that the knob asks
    // for its parameter even though it is never added.
    EXPECT_EQ (failingIndex<BB_HG2> ("BB_HG2_1", 5), 5) << "the hidden knob is bound in its turn";
}

// ---- EL_DIST ----

TEST (StepButton, StepsOnePositionAndWrapsFromTheLast)
{
    struct Case
    {
        double value;
        int positions;
        double next;
    };
    // Positions count from 0, so the last of 8 is 7. Values at or beyond the last go to 0, and so
    // does NaN, for which every ordering comparison is false.
    const Case cases[] = {
        { 0.0, 3, 1.0 }, { 1.0, 3, 2.0 }, { 2.0, 3, 0.0 },
        { 6.0, 8, 7.0 }, { 7.0, 8, 0.0 },
        { 8.0, 8, 0.0 },      // a parameter wider than the picture still wraps
        { 5.0, 6, 0.0 }, { 4.0, 6, 5.0 },
        { notANumber, 8, 0.0 },
    };
    // Exact comparison is fine here because a double holds these small whole numbers without
    // error.
    for (const auto& c : cases)
        EXPECT_EQ (StepButton::nextValue (c.value, c.positions), c.next) << c.value << " of " << c.positions;
}

TEST_F (MaskPanelTest, ElDistMeterShowsTheHighestOfSixteenBitsAndTheLampsBitZero)
{
    struct Case
    {
        double reading;
        int meterFrame;
        int lampFrame;
    };
    // The meter shows the highest of bits 0 to 15 plus one, the lamps bit 0 alone. 261 is 256 + 4
    // + 1, so its highest bit is 8, the meter stands at frame 9 and the lamps are lit; 32768 fills
    // the meter but leaves them dark.
    const Case cases[] = {
        { 0.0, 0, 0 },
        { 261.0, 9, 1 },           // bits 0, 2 and 8
        { 65536.0, 0, 0 },         // bit 16 alone lies beyond the meter
        { 32768.0, 16, 0 },        // bit 15
        { 65535.0, 16, 1 },
        { 2.0, 2, 0 },             // the lamps read bit 0 only
        { 3.7, 2, 1 },             // truncated to 3
        { -1.0, 16, 1 },
        { notANumber, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reading);
        // Readings at the switch lamps' meter indices (6, 7) must not light them.
        auto panel = build ("EL_DIST", { c.reading, c.reading, c.reading, 0.0, 0.0, 0.0, 1.0, 1.0 });
        ASSERT_NE (panel, nullptr);
        const auto& sheet = *panel->getSheet();
        EXPECT_EQ (frameOf (sheet, EL_DIST::levelMeter), c.meterFrame) << "at construction";
        EXPECT_EQ (frameOf (sheet, EL_DIST::yellowLamp), c.lampFrame);
        EXPECT_EQ (frameOf (sheet, EL_DIST::redLamp), c.lampFrame);

        for (int i = 0; i < 3; ++i)
            panel->getEquip()->setIndicatorValue (i, 0.0);
        panel->updateMeters();
        EXPECT_EQ (frameOf (sheet, EL_DIST::levelMeter), 0);
        // Index 1 is left at zero on purpose: the yellow lamp must stay dark while the red one
        // follows index 2, which would fail if both read the same meter.
        panel->getEquip()->setIndicatorValue (0, c.reading);
        panel->getEquip()->setIndicatorValue (2, c.reading);
        panel->updateMeters();
        EXPECT_EQ (frameOf (sheet, EL_DIST::levelMeter), c.meterFrame);
        EXPECT_EQ (frameOf (sheet, EL_DIST::yellowLamp), 0);
        EXPECT_EQ (frameOf (sheet, EL_DIST::redLamp), c.lampFrame);
        EXPECT_EQ (frameOf (sheet, EL_DIST::linkLamp), 0);
        EXPECT_EQ (frameOf (sheet, EL_DIST::britishLamp), 0);
    }
}

TEST_F (MaskPanelTest, ElDistSwitchLampsFollowTheirSwitchesWithoutReadings)
{
    auto panel = build ("EL_DIST");
    ASSERT_NE (panel, nullptr);
    // The unit was built without readings, so whatever lights the lamps below cannot have come
    // from a meter.
    ASSERT_EQ (panel->getEquip()->getNumIndicators(), 0);
    const auto& sheet = *panel->getSheet();
    struct Case
    {
        int switchWidget;
        int lamp;
    };
    for (const auto& c : { Case { 4, EL_DIST::linkLamp }, Case { 6, EL_DIST::britishLamp } })
    {
        SCOPED_TRACE (c.switchWidget);
        auto& button = sheet.get<juce::Button> ((size_t) c.switchWidget);
        button.setToggleState (true, juce::sendNotificationSync);
        ASSERT_TRUE (pumpUntil ([&] { return frameOf (sheet, c.lamp) == 1; }, failAfterMs));
        // The unit has no reading for this lamp, and a meter update must not take that for a zero
        // and switch the lamp off.
        panel->updateMeters();
        EXPECT_EQ (frameOf (sheet, c.lamp), 1) << "a meter update leaves it be";
        button.setToggleState (false, juce::sendNotificationSync);
        ASSERT_TRUE (pumpUntil ([&] { return frameOf (sheet, c.lamp) == 0; }, failAfterMs));
    }
}

TEST_F (MaskPanelTest, ElDistStepButtonsStepTheirDisplaysAndWrap)
{
    auto panel = build ("EL_DIST");
    ASSERT_NE (panel, nullptr);
    auto& dist = dynamic_cast<EL_DIST&> (*panel);
    const auto& sheet = *panel->getSheet();
    const auto& params = paramsOf ("EL_DIST_1");
    struct Case
    {
        // Serves as the index of the step button, of the display widget and of the parameter,
        // which match for these three controls.
        int button;   // also the control it drives
        double from;
        float to;
    };
    // Each button has its own last position: 7 for the first two and 5 for the third. The first
    // parameter also accepts 8, one past its button's positions, and a step from there goes to 0.
    const Case cases[] = {
        { 0, 6.0, 7.0f }, { 0, 7.0, 0.0f }, { 0, 8.0, 0.0f }, { 0, 0.0, 1.0f },
        { 1, 7.0, 0.0f }, { 1, 3.0, 4.0f },
        { 2, 4.0, 5.0f }, { 2, 5.0, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.button) + " from " + juce::String (c.from));
        auto& display = sheet.get<juce::Slider> ((size_t) c.button);
        const auto& parameter = *params[(size_t) c.button];
        display.setValue (c.from, juce::sendNotificationSync);
        // Makes sure the start value reached the parameter unclamped. Otherwise a click might step
        // from somewhere else, or the wait might pass before any click.
        ASSERT_EQ (plainValue (parameter), (float) c.from);
        dist.getStepButton (c.button).triggerClick();
        // The click is only posted, so the parameter is polled. The display is compared afterwards
        // and must agree with it.
        ASSERT_TRUE (pumpUntil ([&] { return plainValue (parameter) == c.to; }, failAfterMs));
        EXPECT_EQ (display.getValue(), (double) c.to);
    }
    EXPECT_EQ (dist.getStepButton (0).getName(), "Ratio");
    EXPECT_EQ (dist.getStepButton (1).getName(), "Detector");
    EXPECT_EQ (dist.getStepButton (2).getName(), "Audio");
}

TEST_F (MaskPanelTest, ElDistDisplaysLetClicksThroughToTheStepButtonsBeneath)
{
    auto panel = build ("EL_DIST");
    ASSERT_NE (panel, nullptr);
    auto& dist = dynamic_cast<EL_DIST&> (*panel);
    const auto& sheet = *panel->getSheet();

    // The step buttons go in first, beneath everything of the sheet.
    ASSERT_EQ (panel->getNumChildComponents(), 3 + 14);
    // Children are stacked from back to front, so indices 0 to 2 are the lowest. This order is why
    // a display above a button has to let clicks through.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (panel->getChildComponent (i), &dist.getStepButton (i));
    for (int w = 0; w < 14; ++w)
        EXPECT_EQ (panel->getChildComponent (3 + w), &sheet.component ((size_t) w)) << "widget " << w;

    struct Case
    {
        int display;
        juce::Point<int> overlap;   // inside the display and inside its step button
    };
    for (const auto& c : { Case { 0, { 290, 95 } }, Case { 1, { 370, 77 } }, Case { 2, { 418, 77 } } })
    {
        SCOPED_TRACE (c.display);
        auto& display = sheet.component ((size_t) c.display);
        auto& button = dist.getStepButton (c.display);
        // These two checks protect the choice of point. Were the layout to change and the point
        // leave either rectangle, the hit test below would no longer show a click passing through
        // the display.
        ASSERT_TRUE (display.getBounds().contains (c.overlap));
        ASSERT_TRUE (button.getBounds().contains (c.overlap));
        EXPECT_EQ (panel->getComponentAt (c.overlap), &button) << "the display lies above but lets the click through";
        // The display's centre need not lie over the step button, so the check only demands that
        // the display itself is not hit.
        EXPECT_NE (panel->getComponentAt (display.getBounds().getCentre()), &display);
    }
    // Other controls take their own clicks.
    auto& input = sheet.component (3);
    EXPECT_EQ (panel->getComponentAt (input.getBounds().getCentre()), &input);
}

TEST_F (MaskPanelTest, ElDistPlacesItsStepButtonsWhenBuiltAndOffersItsControlsForLinking)
{
    ClientAudio::equip_info info;
    // The unit is described by hand and the panel made through the factory, so that it can be
    // examined before it gets a size and bound to the second instance.
    info.set_equip_id (6);
    info.set_model ("EL_DIST");
    info.set_short_name ("EL_DIST_2");
    auto panel = PanelFactory::create (sim.session(), std::make_shared<rkw::Equip> (info, false));
    ASSERT_NE (panel, nullptr);
    auto& dist = dynamic_cast<EL_DIST&> (*panel);
    ASSERT_EQ (panel->getWidth(), 0) << "not laid out yet";
    // The buttons are placed by the constructor, in fixed panel coordinates. They are compared
    // before and after the panel is sized, since layout must neither be needed to place them nor
    // move them.
    const juce::Rectangle<int> places[] = { { 286, 77, 36, 20 }, { 340, 76, 36, 20 }, { 388, 76, 36, 20 } };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (dist.getStepButton (i).getBounds(), places[i]) << i;
    panel->setSize (panel->getPanelWidth(), panel->getPanelHeight());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (dist.getStepButton (i).getBounds(), places[i]) << i;

    // The second unit is bound to its own group.
    const auto& second = paramsOf ("EL_DIST_2");
    // Both units have the same controls, so the parameter's ID is what tells whether the second
    // unit's own list was used.
    EXPECT_EQ (panel->getSheet()->get<SliderCustom> (3).getParamID(), second[3]->getParameterID());

    const auto& sheet = *panel->getSheet();
    std::vector<juce::Slider*> sliders;
    // Widgets 4 and 6 are missing because they are buttons and belong to the other list. The order
    // counts, as whole vectors are compared.
    for (size_t control : { 0u, 1u, 2u, 3u, 5u, 7u, 8u })
        sliders.push_back (&sheet.get<juce::Slider> (control));
    EXPECT_EQ (panel->getLinkSliders(), sliders);
    EXPECT_EQ (panel->getLinkButtons(), (std::vector<juce::Button*> { &sheet.get<juce::Button> (4), &sheet.get<juce::Button> (6) }));
    // The reverse of the channel strip: this panel offers its controls for linking and has no
    // pairs within itself.
    EXPECT_TRUE (panel->getSliderLinks().empty());
    EXPECT_TRUE (panel->getButtonLinks().empty());
}
