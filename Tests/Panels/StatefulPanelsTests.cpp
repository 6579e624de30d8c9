/*
 * Tests the panels of five rack units whose look depends on their state: switches that swap or
 * hide widgets, buttons that step a value, meters, a tape transport and the pairing of channels.
 * Most tests have PanelFactory build a panel over a unit made in memory, whose indicators the test
 * writes itself; they then act on a widget, a parameter or a reading and look at what the panel
 * shows. Synchronous effects are checked on the next line, while clicks made with triggerClick go
 * through the message loop and are awaited with pumpUntil. The wire and strip tests instead open a
 * session to a simulated rack that carries these units from id 40 on.
 */
#include "EquipmentPanels.h"
#include "Indicator.h"
#include "MessagePump.h"
#include "MeterRules.h"
#include "PDL1.h"
#include "RND_SUM.h"
#include "SevenSegmentFont.h"
#include "SingleTitleComp.h"
#include "TELE_M15.h"
#include "PanelFactory.h"
#include "PanelSheet.h"
#include "PanelTestSupport.h"
#include "SimSession.h"
#include "WESA_NG.h"

#include "PanelFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <thread>

using rkw::test::pumpUntil;
using rkw::test::SimSession;
using Id = ClientAudio::msg_base;

namespace
{
// Used as input and not as an expected value: NaN compares unequal even to itself, so EXPECT_EQ
// against it would fail whatever the code returned.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The order counts: addThisSet hands the units over in this order with 40 as the first number, and
// the wire and strip tests count their ids up from 40 in step, so WESA_NG is 40 and SSL_BUSPLUS is
// 44.
const char* const codesOfThisSet[] = { "WESA_NG", "PDL1", "TELE_M15", "RND_SUM", "SSL_BUSPLUS" };
// The tape machine's transport belongs to the machine: a state load sends nothing.
bool loadsSendNothing (const juce::String& code) { return code == "TELE_M15"; }

// Builds each panel as its own class; the rest is the common ground.
struct StatefulPanel : rkw::test::PanelFixture
{
    // Makes a unit without any rack behind it. The short name is the code plus "_1", the same name
    // under which tests ask the session for instanceParams, so a test and its panel can meet at
    // the same parameters. The number of readings also fixes the number of indicators: an empty
    // list gives a unit with none.
    static std::shared_ptr<rkw::Equip> unitWith (const char* code, const std::vector<double>& readings)
    {
        ClientAudio::equip_info info;
        info.set_equip_id (5);
        info.set_model (code);
        info.set_short_name ((juce::String (code) + "_1").toStdString());
        info.set_num_indicators ((int) readings.size());
        auto unit = std::make_shared<rkw::Equip> (info, false);
        for (size_t i = 0; i < readings.size(); ++i)
            unit->setIndicatorValue ((int) i, readings[i]);
        return unit;
    }

    // Goes through the factory, as the program would, and then checks that the result is the class
    // the test needs. A null result means the factory made something else, or nothing; callers
    // assert on it before they use the panel.
    template <typename Panel>
    std::unique_ptr<Panel> build (const char* code, const std::vector<double>& readings = {})
    {
        auto made = PanelFactory::create (sim.session(), unitWith (code, readings));
        auto* panel = dynamic_cast<Panel*> (made.get());
        if (panel == nullptr)
            return nullptr;
        // Ownership moves only after the cast has succeeded. On the early return above, made still
        // owns the object and deletes it; from here on the returned pointer is its sole owner.
        made.release();
        panel->setSize (panel->getPanelWidth(), panel->getPanelHeight());
        panel->setVisible (true);
        return std::unique_ptr<Panel> (panel);
    }

    // The n-th widget of the sheet bound to the control (0: the knob, 1: its display).
    static juce::Component& widget (const EquipComp& panel, int control, int n = 0)
    {
        const auto& sheet = *panel.getSheet();
        int seen = 0;
        // The short circuit keeps the count right: seen grows only on widgets bound to this
        // control, so with n = 1 the first match is passed over and the second one is returned.
        for (size_t w = 0; w < sheet.size(); ++w)
            if (sheet.widget (w).row.control == control && seen++ == n)
                return sheet.component (w);
        // The functions return references, so there is no null to hand back; a wrong control
        // number ends the test with an exception that GoogleTest reports as a failure.
        throw std::logic_error ("no such widget");
    }
    static juce::Slider& slider (const EquipComp& panel, int control, int n = 0)
    {
        // A cast to a reference throws std::bad_cast when the widget is of another kind, so a test
        // can't go on with the wrong widget.
        return dynamic_cast<juce::Slider&> (widget (panel, control, n));
    }
    static juce::Button& button (const EquipComp& panel, int control)
    {
        return dynamic_cast<juce::Button&> (widget (panel, control));
    }
};
}

TEST_F (StatefulPanel, AListOneShortFailsAtItsLastControlAndTheFactoryLogsIt)
{
    for (auto* code : codesOfThisSet)
    {
        SCOPED_TRACE (code);
        expectAShortListFailsAtItsLastControl (unitWith (code, {}));
    }
}

namespace
{
// Passed to SimSession as its adjust function, so it runs on the scenario loaded from the default
// file before the simulator is built from it. The units are therefore in place before the session
// connects.
void addThisSet (rkw::sim::Scenario& scenario)
{
    std::vector<std::pair<std::string, std::string>> units;
    for (auto* code : codesOfThisSet)
        units.push_back ({ code, std::string (code) + "_1" });
    rkw::test::addUnitsTo (scenario, 40, units, 6);
}
}

// Each bound control's change reaches the rack as its own SET_CONTROL with its
// index and the parameter's value; a state load is one CONTROLS message.
TEST (StatefulPanelWire, EveryControlSendsItsIndexAndValueAndAStateLoadIsOneMessage)
{
    EquipmentPanels::install();
    // Declared before the session and so destroyed after it: the data pack stays available for as
    // long as the session and its panels exist.
    rkw::test::ScopedSharedData pack { rkw::test::packSharedData() };
    SimSession sim { true, addThisSet };
    int id = 40;
    for (auto* code : codesOfThisSet)
    {
        SCOPED_TRACE (code);
        // The id advances once per code whatever the checks report, which keeps code and unit in
        // step. The last argument is false for TELE_M15 alone, whose state load is expected to put
        // nothing on the wire.
        rkw::test::expectControlsAndStateLoadOnTheWire (sim, id++, false, ! loadsSendNothing (code));
    }
}

TEST (MeterRulesTest, SegmentCountTruncatesAndSaturates)
{
    struct Case
    {
        double reading;
        int frame;
    };
    // With 11 as the second argument the result lies between 0 and 10: 4.9 is cut to 4 and 0.99 to
    // 0, 12.7 and 1e300 stop at 10, and -3.0 stops at 0. Readings that are not finite all give 0,
    // so plus infinity is not treated like a very large number.
    const Case cases[] = { { 12.7, 10 }, { -3.0, 0 },        { 4.9, 4 },       { 10.0, 10 },      { 0.99, 0 },
                           { 1e300, 10 }, { -1e300, 0 },     { notANumber, 0 }, { infinity, 0 }, { -infinity, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (MeterRules::segmentCount (c.reading, 11), c.frame) << c.reading;
}

// Makeup and Iron Makeup share a place: the Iron switch decides which one
// shows, whether Iron Pad may be turned, and the Channel Config colours.
TEST_F (StatefulPanel, WesaIronSwitchesDecideWhatShowsAndTheChannelConfigColours)
{
    struct Case
    {
        bool ironL, ironR;
        const char* configPicture;
    };
    const Case cases[] = {
        { false, false, "WESA_NG/white_green_button_2f.png" },
        { true, false, "WESA_NG/white_green_button_2f.png" },
        { false, true, "WESA_NG/white_green_button_2f.png" },
        { true, true, "WESA_NG/white_red_button_2f.png" },
    };
    // One panel runs through all four cases, so each starts from the state the case before left
    // behind. The switches are thereby turned off as well as on, and the third case flips both of
    // them.
    auto panel = build<WESA_NG> ("WESA_NG");
    ASSERT_NE (panel, nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.ironL) + " " + juce::String ((int) c.ironR));
        // As automation does it: the parameter moves and the switch tells the panel.
        button (*panel, 6).setToggleState (c.ironL, juce::sendNotificationSync);
        button (*panel, 18).setToggleState (c.ironR, juce::sendNotificationSync);
        struct Channel
        {
            bool iron;
            int makeup, ironMakeup, ironPad;
        };
        // The right channel's controls are numbered 12 above the left's: switch 6 and 18, Makeup 3
        // and 15, Iron Makeup 4 and 16, Iron Pad 7 and 19. Each channel must follow its own
        // switch, whatever the other one does.
        for (const Channel ch : { Channel { c.ironL, 3, 4, 7 }, Channel { c.ironR, 15, 16, 19 } })
        {
            EXPECT_EQ (widget (*panel, ch.makeup).isVisible(), ! ch.iron);
            EXPECT_EQ (widget (*panel, ch.makeup, 1).isVisible(), ! ch.iron);
            EXPECT_EQ (widget (*panel, ch.ironMakeup).isVisible(), ch.iron);
            EXPECT_EQ (widget (*panel, ch.ironMakeup, 1).isVisible(), ch.iron);
            // Unlike the two Makeup knobs, the Iron Pad knob shares its place with nothing: it
            // stays visible and is only disabled, while its display disappears.
            EXPECT_TRUE (widget (*panel, ch.ironPad).isVisible());
            EXPECT_EQ (widget (*panel, ch.ironPad).isEnabled(), ch.iron);
            EXPECT_EQ (widget (*panel, ch.ironPad, 1).isVisible(), ch.iron);
        }
        // The picture depends on both channels together: one Iron switch alone leaves the green
        // picture, and only both give the red one.
        EXPECT_EQ (panel->getChannelConfigPicture(), juce::String (c.configPicture));
        for (int v = 0; v < 3; ++v)
            EXPECT_GT (panel->getChannelConfigButton (v).getWidth(), 0);
    }
}

TEST_F (StatefulPanel, WesaIronButtonTogglesItsSwitchAndInAbsoluteModeThePartnerToo)
{
    auto panel = build<WESA_NG> ("WESA_NG");
    ASSERT_NE (panel, nullptr);
    auto& ironL = button (*panel, 6);
    auto& ironR = button (*panel, 18);
    // Both switches start from a known off state, and the synchronous notification lets the panel
    // react before the first click.
    ironL.setToggleState (false, juce::sendNotificationSync);
    ironR.setToggleState (false, juce::sendNotificationSync);

    panel->getPushButton (WESA_NG::ironL).triggerClick();
    // triggerClick only posts the click, so the switch moves once messages are pumped. Waiting for
    // it here also makes the checks of the partner below meaningful, as the click has been handled
    // by then.
    ASSERT_TRUE (pumpUntil ([&] { return ironL.getToggleState(); }, 3000));
    EXPECT_FALSE (ironR.getToggleState());
    EXPECT_TRUE (widget (*panel, 4).isVisible());
    EXPECT_FALSE (widget (*panel, 16).isVisible());

    panel->setLinkMode (2);
    panel->getPushButton (WESA_NG::ironL).triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! ironL.getToggleState(); }, 3000));
    // Left went from on to off while right was already off and stays off: in Absolute mode the
    // partner takes over left's new state and is not flipped on its own. The next click, from off
    // to on, then has to bring both on.
    EXPECT_FALSE (ironR.getToggleState());
    panel->getPushButton (WESA_NG::ironL).triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ironL.getToggleState(); }, 3000));
    EXPECT_TRUE (ironR.getToggleState());
    EXPECT_TRUE (widget (*panel, 16).isVisible());
    EXPECT_FALSE (widget (*panel, 15).isVisible());
    EXPECT_EQ (panel->getChannelConfigPicture(), juce::String ("WESA_NG/white_red_button_2f.png"));
    // The switch itself ignores the mouse: only its push button moves it.
    bool self = true, children = true;
    // Both variables are overwritten through references. They start as true so that the expected
    // false can only have come from this call.
    ironL.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST_F (StatefulPanel, WesaRatioButtonsStepTheDisplayWithinItsRange)
{
    auto panel = build<WESA_NG> ("WESA_NG");
    ASSERT_NE (panel, nullptr);
    struct Case
    {
        WESA_NG::PushButton which;
        int control;
        double from, to;
    };
    // Besides plain steps, the list holds both ends of the range: up from the maximum and down
    // from 0 must leave the value where it is and not wrap around.
    const Case cases[] = {
        { WESA_NG::ratioUpL, 5, 0.0, 1.0 },   { WESA_NG::ratioUpL, 5, -1.0, -1.0 },   { WESA_NG::ratioDownL, 5, 3.0, 2.0 },
        { WESA_NG::ratioDownL, 5, 0.0, 0.0 }, { WESA_NG::ratioUpR, 17, 2.0, 3.0 },  { WESA_NG::ratioDownR, 17, 1.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.control) + " from " + juce::String (c.from));
        auto& ratio = slider (*panel, c.control);
        // -1 stands for the top of the range.
        const double from = c.from < 0 ? ratio.getMaximum() : c.from, to = c.to < 0 ? ratio.getMaximum() : c.to;
        ratio.setValue (from, juce::sendNotificationSync);
        // Calling the handler directly skips the message loop, so the slider can be checked on the
        // very next line. The parameter behind it may follow later and is waited for.
        panel->buttonClicked (&panel->getPushButton (c.which));
        EXPECT_EQ (ratio.getValue(), to);
        // Parameters are indexed by control number, so the same number finds the slider and its
        // parameter. Parameter values are floats, which is why the expected double is cast before
        // the exact comparison.
        auto* p = panel->getParams()[(size_t) c.control];
        EXPECT_TRUE (pumpUntil ([&] { return p->convertFrom0to1 (p->getValue()) == (float) to; }, 3000));
    }
}

TEST_F (StatefulPanel, WesaChannelConfigButtonsSetTheParameterAndFollowIt)
{
    // Fetched from the session by the short name that unitWith gives, and set to 0 before the
    // panel is built, so the panel has to open with the first button selected.
    auto* config = sim.session().instanceParams ("WESA_NG_1").at (11);
    config->setValueNotifyingHost (config->convertTo0to1 (0.0f));
    auto panel = build<WESA_NG> ("WESA_NG");
    ASSERT_NE (panel, nullptr);
    // Writes the three buttons as digits, so "001" means the third is on. Comparing the whole
    // string also proves that the other two are off, which a check of the selected button alone
    // would not.
    const auto toggles = [&] {
        juce::String s;
        for (int v = 0; v < 3; ++v)
            s << (panel->getChannelConfigButton (v).getToggleState() ? "1" : "0");
        return s;
    };
    EXPECT_EQ (toggles(), "100");

    panel->getChannelConfigButton (2).triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return config->convertFrom0to1 (config->getValue()) == 2.0f; }, 3000));
    EXPECT_EQ (toggles(), "001");

    // A preset or automation moves the parameter: the selection follows.
    config->setValueNotifyingHost (config->convertTo0to1 (1.0f));
    // The change comes from the parameter's side, and the buttons are given time to follow through
    // the message loop. Both directions are thus covered: button to parameter above, parameter to
    // button here.
    ASSERT_TRUE (pumpUntil ([&] { return toggles() == "010"; }, 3000));
    config->setValueNotifyingHost (config->convertTo0to1 (0.0f));
    ASSERT_TRUE (pumpUntil ([&] { return toggles() == "100"; }, 3000));

    // A new panel starts from the parameter's value.
    config->setValueNotifyingHost (config->convertTo0to1 (2.0f));
    // Nothing is pumped between the change and the checks, so the new panel must have read the
    // value 2 while it was being built and cannot have learned it from a later update.
    auto again = build<WESA_NG> ("WESA_NG");
    ASSERT_NE (again, nullptr);
    EXPECT_TRUE (again->getChannelConfigButton (2).getToggleState());
    EXPECT_FALSE (again->getChannelConfigButton (0).getToggleState());
    // The hidden knob is never a child.
    EXPECT_EQ (widget (*again, 11).getParentComponent(), nullptr);
}

TEST_F (StatefulPanel, WesaMetersStartAtFrameZeroAndShowSegmentCountsAndLevels)
{
    const std::vector<double> readings = { 12.7, 0.5, 4.9, -3.0, notANumber, 1e300 };
    auto panel = build<WESA_NG> ("WESA_NG", readings);
    ASSERT_NE (panel, nullptr);
    const auto& sheet = *panel->getSheet();
    std::vector<int> frames;
    // Reads the frames in sheet order, passing over widgets that are not Indicators, so the
    // positions in the result correspond to the order of the meters on the sheet.
    const auto collect = [&] {
        frames.clear();
        for (size_t w = 0; w < sheet.size(); ++w)
            if (auto* m = dynamic_cast<Indicator*> (sheet.widget (w).component.get()))
                frames.push_back (m->getCurrentFrame());
        return frames;
    };
    // The unit holds its readings before the panel is built, yet each meter still shows frame 0:
    // the frames move only when updateMeters is called.
    EXPECT_EQ (collect(), (std::vector<int> { 0, 0, 0, 0, 0, 0 }));
    panel->updateMeters();
    // The second meter follows another rule than the segment meters: its 0.5 gives frame 45, where
    // a segment count would be cut to 0. The others show 12.7 as 10, 4.9 as 4, and both -3.0 and
    // NaN as 0; 1e300 stops at 10.
    EXPECT_EQ (collect(), (std::vector<int> { 10, 45, 4, 0, 0, 10 }));
}

// The side switch shows one DB half, with its own foot switches, in one place.
TEST_F (StatefulPanel, Pdl1SideSwitchSwapsTheDbHalvesAndIsNotKept)
{
    auto panel = build<PDL1> ("PDL1");
    ASSERT_NE (panel, nullptr);
    // Controls 12 to 23 and foot switches 2 and 3 form the left half, controls 24 to 35 and foot
    // switches 4 and 5 the right. The comparison with right demands that one half is visible and
    // the other hidden: for control 12 with right false, both sides are false, so it must be
    // visible.
    const auto shows = [&] (bool right) {
        for (int c = 12; c < 36; ++c)
            if (widget (*panel, c).isVisible() != ((c >= 24) == right))
                return false;
        for (size_t f = 2; f < 6; ++f)
            if (panel->getFootSwitch (f).isVisible() != ((f >= 4) == right))
                return false;
        return true;
    };
    EXPECT_TRUE (shows (false));
    // Goes there, back and there again, and ends on the right half on purpose: the second panel
    // built below opens on the left, which shows that the side is not carried over.
    for (bool right : { true, false, true })
    {
        panel->getSideSwitch().setToggleState (right, juce::sendNotificationSync);
        EXPECT_TRUE (shows (right)) << right;
    }
    // The other pedals never change, and the halves share their places.
    EXPECT_TRUE (widget (*panel, 0).isVisible());
    EXPECT_TRUE (widget (*panel, 54).isVisible());
    EXPECT_EQ (widget (*panel, 12).getBounds(), widget (*panel, 24).getBounds());
    EXPECT_EQ (panel->getFootSwitch (2).getBounds(), panel->getFootSwitch (4).getBounds());

    auto again = build<PDL1> ("PDL1");
    ASSERT_NE (again, nullptr);
    EXPECT_FALSE (again->getSideSwitch().getToggleState());
    EXPECT_TRUE (widget (*again, 12).isVisible());
    EXPECT_FALSE (widget (*again, 24).isVisible());
}

TEST_F (StatefulPanel, Pdl1FootSwitchesStepTheirLampsWhichIgnoreTheMouse)
{
    auto panel = build<PDL1> ("PDL1");
    ASSERT_NE (panel, nullptr);
    // The lamp's control number for each foot switch, by index. Foot switches 2 and 3 have their
    // lamps in the left half (14 and 23), 4 and 5 at the matching places of the right half (26 and
    // 35).
    const int lamps[PDL1::numFootSwitches] = { 2, 11, 14, 23, 26, 35, 38, 46 };
    for (size_t f = 0; f < PDL1::numFootSwitches; ++f)
    {
        auto& lamp = slider (*panel, lamps[f]);
        SCOPED_TRACE (panel->getFootSwitch (f).getName());
        auto* p = panel->getParams()[(size_t) lamps[f]];
        lamp.setValue (0.0, juce::sendNotificationSync);
        // The lamp starts at 0 and each click is awaited before the next, so 1, 0, 1 shows that a
        // lamp steps up and then wraps back to 0.
        for (double expected : { 1.0, 0.0, 1.0 })
        {
            panel->getFootSwitch (f).triggerClick();
            ASSERT_TRUE (pumpUntil ([&] { return p->convertFrom0to1 (p->getValue()) == (float) expected; }, 3000));
            EXPECT_EQ (lamp.getValue(), expected);
        }
        bool self = true, children = true;
        lamp.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children);
    }
    EXPECT_EQ (panel->getFootSwitch (0).getBounds().getWidth(), 47);
    EXPECT_EQ (panel->getFootSwitch (1).getBounds().getHeight(), 47);
}

// In Absolute mode the hidden Right half follows what the Left half does.
TEST_F (StatefulPanel, Pdl1LinkedRightHalfFollowsWhileHidden)
{
    auto panel = build<PDL1> ("PDL1");
    ASSERT_NE (panel, nullptr);
    ASSERT_FALSE (widget (*panel, 26).isVisible());
    panel->setLinkMode (2);
    auto* rightEngage = panel->getParams()[26];
    // The starting value is read and not assumed, and the wait below is for a change away from it.
    // The lamp of the hidden half is control 26, the partner of control 14, which foot switch 2
    // steps.
    const float start = rightEngage->convertFrom0to1 (rightEngage->getValue());
    panel->getFootSwitch (2).triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return rightEngage->convertFrom0to1 (rightEngage->getValue()) != start; }, 3000));
    EXPECT_EQ (slider (*panel, 26).getValue(), slider (*panel, 14).getValue());

    auto& vol = slider (*panel, 12);
    vol.setValue (vol.getMaximum(), juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return slider (*panel, 24).getValue() == vol.getMaximum(); }, 3000));

    auto& pol = button (*panel, 20);
    const bool polBefore = pol.getToggleState();
    pol.setToggleState (! polBefore, juce::sendNotificationSync);
    // Checked without pumping: a linked button follows within the synchronous notification,
    // whereas the slider pair above is given time. Partners are again 12 apart, 20 and 32.
    EXPECT_EQ (button (*panel, 32).getToggleState(), ! polBefore);
}

TEST_F (StatefulPanel, Pdl1TapBoxesCarryBpmLabelsAbove)
{
    auto panel = build<PDL1> ("PDL1");
    ASSERT_NE (panel, nullptr);
    for (size_t n = 0; n < 2; ++n)
    {
        auto& label = panel->getTapLabel (n);
        auto& box = widget (*panel, n == 0 ? 43 : 54);
        EXPECT_EQ (label.getText(), "BPM");
        // Positions are relative to the parent, so the label's place is compared with the box only
        // after it is known to sit directly in the panel. Its lower edge must then touch the box's
        // upper edge, with their left edges in line.
        EXPECT_EQ (label.getParentComponent(), panel.get());
        EXPECT_EQ (label.getBottom(), box.getY());
        EXPECT_EQ (label.getX(), box.getX());
        EXPECT_EQ (box.getWidth(), 35);
    }
}

namespace
{
// Keeps the unit beside its panel so that a test can change the readings and have the panel read
// them again. The members are initialised in the order written: the panel is made from the unit,
// and the reference is bound to the finished panel, so they must not be reordered.
struct TapeMachine : StatefulPanel
{
    std::shared_ptr<rkw::Equip> unit = unitWith ("TELE_M15", { 0.0, 0.0, 0.0, 0.0 });
    std::unique_ptr<EquipComp> made = PanelFactory::create (sim.session(), unit);
    TELE_M15& panel = dynamic_cast<TELE_M15&> (*made);

    TapeMachine() { panel.setSize (panel.getPanelWidth(), panel.getPanelHeight()); }

    // Plays the part of the rack: writes the three readings and then calls updateMeters itself, so
    // the effect can be checked as soon as this returns. Indicator 2 is left at the 0.0 it was
    // made with.
    void report (double position, double length, double state)
    {
        unit->setIndicatorValue (0, position);
        unit->setIndicatorValue (1, length);
        unit->setIndicatorValue (3, state);
        panel.updateMeters();
    }
    // One digit per transport button, control 0 first: "010" means that only control 1 is on. The
    // function below reports enabling in the same form.
    juce::String buttons() const
    {
        juce::String s;
        for (int c = 0; c < 3; ++c)
            s << (button (panel, c).getToggleState() ? "1" : "0");
        return s;
    }
    juce::String enabled() const
    {
        juce::String s;
        for (int c = 0; c < 3; ++c)
            s << (widget (panel, c).isEnabled() ? "1" : "0");
        return s;
    }
};
}

TEST_F (TapeMachine, EachMachineStateSetsTheButtonsTheirEnablingAndTheReelTimer)
{
    struct Case
    {
        double state;
        const char* buttons;
        const char* enabled;
        bool reelsTurn;
    };
    // Position 1000 s, so Wind may be used in states 0 and 1.
    const Case cases[] = {
        { 0, "001", "111", false }, { 1, "010", "111", true },  { 2, "100", "000", false }, { 3, "100", "001", false },
        { 1, "010", "111", true },  { 7, "010", "111", true },  { -1, "010", "111", true }, { 0, "001", "111", false },
        { notANumber, "001", "111", false },
    };
    // The cases form a sequence on one panel. The unknown states 7 and -1 come after state 1 and
    // must leave its outcome in place, with the reels still turning; NaN comes after state 0 and
    // must look the same as it did there. Reordering the list would change what these cases
    // expect.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.state);
        report (1000, 3000, c.state);
        EXPECT_EQ (buttons(), c.buttons);
        EXPECT_EQ (enabled(), c.enabled);
        EXPECT_EQ (panel.isTimerRunning (TELE_M15::reelTimer), c.reelsTurn);
    }
}

TEST_F (TapeMachine, WindNeedsMoreThan240SecondsOfTape)
{
    struct Case
    {
        double position, state;
        bool windEnabled;
    };
    // The position is cut to whole seconds before it is compared: 240.9 counts as 240, which is
    // not more than 240, while 241 is enough.
    const Case cases[] = { { 240, 0, false }, { 241, 0, true }, { 240.9, 1, false }, { 241, 1, true }, { 0, 0, false } };
    for (const auto& c : cases)
    {
        report (c.position, 3000, c.state);
        EXPECT_EQ (widget (panel, 0).isEnabled(), c.windEnabled) << c.position << " in state " << c.state;
    }
}

TEST_F (TapeMachine, MessagesCountDownTheTapeAndReportTheRewind)
{
    // The rewind point is the length less 90 seconds: 2730 - 90 = 2640 s, shown as 00:44:00, and
    // 3815 - 90 = 3725 s, shown as 01:02:05. The countdown runs to that point and not to the end
    // of the tape.
    struct Case
    {
        double position, length, state;
        const char* message;
        const char* positionText;
        const char* rewindText;
    };
    // At 2040 s, 2640 - 2040 leaves 600 s, the first value announced in state 1; at 2039 it would
    // be 601, so the message has to be cleared again. In state 0, 2100 leaves 540, and 2700 lies
    // past the rewind point and is reported as 0, not -60.
    const Case cases[] = {
        { 2040, 2730, 1, "Auto-rewind will occur in 600 seconds", "00:34:00", "00:44:00" },
        { 2039, 2730, 1, "", "00:33:59", "00:44:00" },
        { 2700, 2730, 0, "Tape remaining: 0 seconds", "00:45:00", "00:44:00" },
        { 2100, 2730, 0, "Tape remaining: 540 seconds", "00:35:00", "00:44:00" },
        { 100, 2730, 2, "Auto-rewind in progress, please wait...", "00:01:40", "00:44:00" },
        { 2700, 2730, 3, "", "00:45:00", "00:44:00" },
        { 3725, 3815, 9, "", "01:02:05", "01:02:05" },
        { 0, 0, 0, "Tape remaining: 0 seconds", "00:00:00", "00:-1:-30" },
        { infinity, 1e300, 0, "", "00:00:00", "596523:10:30" },
    };
    // The last two cases fix the extremes. A length of 0 gives -90 s, which integer division
    // splits into -1 minutes and -30 seconds. An infinite position shows as 0, and the length
    // 1e300 is limited: 596523:10:30 is 2147483430 s, which is 90 less than 2147483520, the
    // largest float below 2^31.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.position) + " of " + juce::String (c.length) + " in " + juce::String (c.state));
        report (c.position, c.length, c.state);
        EXPECT_EQ (panel.getMessageLabel().getText(), c.message);
        EXPECT_EQ (panel.getPositionLabel().getText(), c.positionText);
        EXPECT_EQ (panel.getRewindLabel().getText(), c.rewindText);
    }
}

// A picture of the running machine, to look at the seven-segment displays.
TEST_F (TapeMachine, RunningMachinePicture)
{
    report (2100, 2730, 1);
    const auto picture = rkw::test::render (panel);
    EXPECT_FALSE (rkw::test::isBlank (picture));
    rkw::test::savePicture (picture, "tele_m15_running");
}

TEST_F (TapeMachine, ReelsTurnHalfATurnApartAndWrap)
{
    report (1000, 3000, 1);
    ASSERT_TRUE (panel.isTimerRunning (TELE_M15::reelTimer));
    const auto& sheet = *panel.getSheet();
    auto& left = sheet.get<Indicator> (3);
    auto& right = sheet.get<Indicator> (4);
    EXPECT_EQ (left.getCurrentFrame(), 0);
    std::vector<int> leftFrames;
    // -1 stands for not seen yet, so only the first tick at which a reel is back at frame 0 gets
    // recorded.
    int rightWrap = -1, leftWrap = -1;
    for (int tick = 1; tick <= 59; ++tick)
    {
        // The ticks are given by hand and nothing is pumped in the loop, so the running timer
        // cannot add ticks of its own and the count stays exact.
        panel.timerCallback (TELE_M15::reelTimer);
        leftFrames.push_back (left.getCurrentFrame());
        if (rightWrap < 0 && right.getCurrentFrame() == 0)
            rightWrap = tick;
        if (leftWrap < 0 && left.getCurrentFrame() == 0)
            leftWrap = tick;
    }
    // The frames fit a step of 1.5 per tick with the fraction cut off: 1.5, 3, 4.5, 6, 7.5 and 9
    // show as 1, 3, 4, 6, 7 and 9. The reels wrap 30 ticks apart, which at that pace is 45 frames,
    // the half turn between them.
    EXPECT_EQ (std::vector<int> (leftFrames.begin(), leftFrames.begin() + 6), (std::vector<int> { 1, 3, 4, 6, 7, 9 }));
    EXPECT_EQ (leftWrap, 59);
    EXPECT_EQ (rightWrap, 29);
}

TEST_F (TapeMachine, APresetChangesNothing)
{
    report (1000, 3000, 1);
    panel.timerCallback (0);   // the batch the reported state caused goes out first
    // Makes sure the queue is empty before the preset is loaded, so that pending changes found
    // afterwards could only come from the preset.
    ASSERT_FALSE (panel.hasPendingChanges());
    const auto before = buttons();
    juce::XmlElement preset ("PRESET");
    // The preset asks for control 0 on and the other two off, while the machine in state 1 shows
    // "010". If it were applied, the buttons would read "100".
    for (int i = 0; i < 3; ++i)
    {
        auto* child = preset.createNewChildElement ("PARAM");
        child->setAttribute ("id", i);
        child->setAttribute ("value", i == 0 ? 1.0 : 0.0);
    }
    panel.loadState (&preset);
    EXPECT_EQ (buttons(), before);
    EXPECT_FALSE (panel.hasPendingChanges());
}

TEST (SevenSegmentFontTest, DigitsLightTheirSegmentsAndTheTypefaceDrawsThem)
{
    // Lit segments for the digits 0 to 9. The count also settles the forms that differ between
    // fonts: 6 and 9 have their extra bar (six segments each), and 7 is drawn with three.
    const int expected[] = { 6, 2, 5, 5, 4, 5, 6, 3, 7, 6 };
    for (int d = 0; d <= 9; ++d)
    {
        int lit = 0;
        for (int s = 0; s < 7; ++s)
            lit += (SevenSegmentFont::segmentsOf (d) >> s) & 1;
        // The mask holds one bit per segment in bits 0 to 6, which the loop shifts down and adds
        // up.
        EXPECT_EQ (lit, expected[d]) << d;
    }
    auto face = SevenSegmentFont::createTypeface();
    juce::Path eight, one;
    face->getOutlineForGlyph ((int) '8', eight);
    face->getOutlineForGlyph ((int) '1', one);
    // The 1 uses segments on one side only, so its outline must come out narrower than that of the
    // 8, which lights all seven.
    EXPECT_GT (eight.getBounds().getWidth(), one.getBounds().getWidth());
    EXPECT_FALSE (eight.isEmpty());
}

// Each panel in the single strip that shows it in the chain, saved as a picture.
TEST (StatefulPanelStrip, EachPanelSitsInsideItsTitleStrip)
{
    EquipmentPanels::install();
    rkw::test::ScopedSharedData pack { rkw::test::packSharedData() };
    SimSession sim { true, addThisSet };
    int id = 40;
    for (auto* code : codesOfThisSet)
    {
        SCOPED_TRACE (code);
        auto unit = sim.unit (id++);
        // The SimSession constructor does not pass on the result of connect, so a session that was
        // not granted its units shows up here.
        ASSERT_NE (unit, nullptr);
        SingleTitleComp strip (0, sim.session(), unit, false);
        strip.setSize (1280, 433);
        ASSERT_NE (strip.getCurrentPanel(), nullptr);
        const auto image = rkw::test::render (strip);
        EXPECT_FALSE (rkw::test::isBlank (image));
        rkw::test::savePicture (image, "strip-" + juce::String (code).toLowerCase());
    }
}

namespace
{
// The two boxes are handed to the panel as plain pointers and stay owned by the fixture. They are
// declared before the panel so that they are destroyed after it.
struct SummingMixer : StatefulPanel
{
    juce::ComboBox linkBox, midSideBox;
    std::unique_ptr<EquipComp> made = PanelFactory::create (
        { sim.session(), unitWith ("RND_SUM", {}), sim.session().instanceParams ("RND_SUM_1"), &linkBox, &midSideBox });
    RND_SUM& panel = dynamic_cast<RND_SUM&> (*made);

    SummingMixer()
    {
        // The link box starts hidden and disabled and the pans start in the middle, so a box that
        // is shown or a pan at either end is the panel's own doing.
        linkBox.setVisible (false);
        linkBox.setEnabled (false);
        for (int c = 0; c < RND_SUM::numChannels; ++c)
            panel.getPan (c).setValue (0.5, juce::sendNotificationSync);
    }

    // Puts the names straight into the session and calls the timer's handler, so the panel has
    // taken them in when this returns and no test has to wait for the real timer.
    void play (const juce::StringArray& names)
    {
        sim.session().channelNames = names;
        panel.timerCallback (RND_SUM::namesTimer);
    }
    // The channels (from 1) whose Level knobs are linked, as "1-2 3-4".
    juce::String pairs() const
    {
        juce::StringArray out;
        for (const auto& link : panel.getSliderLinks())
            for (int c = 0; c < RND_SUM::numChannels; ++c)
                if (link.a == &panel.getLevel (c))
                    for (int d = 0; d < RND_SUM::numChannels; ++d)
                        if (link.b == &panel.getLevel (d))
                            out.add (juce::String (c + 1) + "-" + juce::String (d + 1));
        return out.joinIntoString (" ");
    }
    juce::String pans() const
    {
        juce::String s;
        for (int c = 0; c < RND_SUM::numChannels; ++c)
        {
            const double v = panel.getPan (c).getValue();
            // Only the exact ends count as L and R; any other value reads as C, not just the
            // middle.
            s << (v == 0.0 ? "L" : v == 1.0 ? "R" : "C");
        }
        return s;
    }
};

// Builds a full list of 16 names, empty except for those given. Channels count from 1, as on the
// panel, hence the index one lower. The bytes are read as UTF-8 because some tests use names with
// accented letters.
juce::StringArray channels (std::initializer_list<std::pair<int, const char*>> named)
{
    juce::StringArray names;
    for (int i = 0; i < 16; ++i)
        names.add ({});
    for (auto [channel, name] : named)
        names.set (channel - 1, juce::String::fromUTF8 (name));
    return names;
}
}

TEST_F (SummingMixer, AdjacentChannelsOfOneFilePairGreedilyFromChannelOne)
{
    struct Case
    {
        const char* what;
        juce::StringArray names;
        const char* pairs;
        const char* pans;
        bool linkBoxShown;
    };
    // Pairing moves on past both channels of a pair: with one name on 1, 2 and 3, channel 2 is
    // taken by channel 1 and channel 3 stays single. Empty names do not match each other, and
    // equal names on 1 and 3 are not neighbours. The first channel of a pair is panned left, the
    // second right.
    const Case cases[] = {
        { "a stereo file on 3 and 4", channels ({ { 3, "Mixes/Drums.wav" }, { 4, "Mixes/Drums.wav" } }), "3-4",
          "CCLRCCCCCCCCCCCC", true },
        { "one name on 1, 2 and 3", channels ({ { 1, "a.wav" }, { 2, "a.wav" }, { 3, "a.wav" } }), "1-2",
          "LRCCCCCCCCCCCCCC", true },
        { "channel 1 empty", channels ({ { 2, "b.wav" }, { 3, "b.wav" } }), "2-3", "CLRCCCCCCCCCCCCC", true },
        { "only empty names", channels ({}), "", "CCCCCCCCCCCCCCCC", false },
        { "two pairs", channels ({ { 1, "x" }, { 2, "x" }, { 15, "y" }, { 16, "y" } }), "1-2 15-16",
          "LRCCCCCCCCCCCCLR", true },
        { "same names apart", channels ({ { 1, "x" }, { 3, "x" } }), "", "CCCCCCCCCCCCCCCC", false },
        { "a shorter list", juce::StringArray ({ "p", "p" }), "1-2", "LRCCCCCCCCCCCCCC", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (int ch = 0; ch < RND_SUM::numChannels; ++ch)
            panel.getPan (ch).setValue (0.5, juce::dontSendNotification);
        play ({ "reset" });   // a change, so every case is scanned afresh
        // Centred again after the reset pass, without notification, so that each L and R read
        // below comes from this case's names and not from the one before.
        for (int ch = 0; ch < RND_SUM::numChannels; ++ch)
            panel.getPan (ch).setValue (0.5, juce::dontSendNotification);
        play (c.names);
        EXPECT_EQ (pairs(), c.pairs);
        EXPECT_EQ (pans(), c.pans);
        EXPECT_EQ (linkBox.isVisible(), c.linkBoxShown);
        if (c.linkBoxShown)
        {
            EXPECT_TRUE (linkBox.isEnabled());
        }
    }
}

TEST_F (SummingMixer, ARenameThatUnpairsKeepsThePansAndHidesTheLinkBox)
{
    play (channels ({ { 3, "Mixes/Drums.wav" }, { 4, "Mixes/Drums.wav" } }));
    ASSERT_EQ (pairs(), "3-4");
    ASSERT_TRUE (linkBox.isVisible());
    play (channels ({ { 3, "Mixes/Drums.wav" }, { 4, "Mixes/Bass.wav" } }));
    EXPECT_EQ (pairs(), "");
    // Losing the pair removes the link and the box but does not move the pans back to the middle,
    // so a rename does not disturb the mix.
    EXPECT_EQ (pans(), "CCLRCCCCCCCCCCCC");
    EXPECT_FALSE (linkBox.isVisible());
    // Moving channel 3's Level no longer moves channel 4's, whatever the link mode.
    panel.setLinkMode (2);
    // getLevel counts from 0: index 3 is channel 4, the former partner, and index 2 is channel 3,
    // which is moved here.
    const double before = panel.getLevel (3).getValue();
    panel.getLevel (2).setValue (panel.getLevel (2).getMaximum(), juce::sendNotificationSync);
    EXPECT_EQ (panel.getLevel (3).getValue(), before);
}

TEST_F (SummingMixer, LabelsShowTheFileNameCutToTenCharactersAndTooltipsTheWholeName)
{
    struct Case
    {
        const char* name;
        const char* shown;
    };
    // What follows the last slash is shown, and more than ten characters are cut to ten plus dots:
    // "Take_0001_final.wav" becomes "Take_0001_...", while "0123456789" has exactly ten and stays
    // whole. A name that ends in a slash has nothing after it, so the full path is used and cut by
    // the same rule.
    const Case cases[] = {
        { "Vocals/Take_0001_final.wav", "Take_0001_..." }, { "Mixes/Drums.wav", "Drums.wav" },
        { "dir/0123456789", "0123456789" },                 { "dir/sub/", "dir/sub/" },
        { "a/very/long/folder/", "a/very/lon..." },         { "plain.wav", "plain.wav" },
        { "", "" },                                         { "Ünïcödé/ÄÖÜäöüßÄÖÜä.wav", "ÄÖÜäöüßÄÖÜ..." },
        { "dir/ÄÖÜäöü.wav", "ÄÖÜäöü.wav" },   // ten characters in sixteen bytes
    };
    for (const auto& c : cases)
    {
        const auto name = juce::String::fromUTF8 (c.name);
        EXPECT_EQ (RND_SUM::displayText (name), juce::String::fromUTF8 (c.shown)) << c.name;
        play (channels ({ { 5, c.name } }));
        EXPECT_EQ (panel.getNameLabel (4).getText(), juce::String::fromUTF8 (c.shown)) << c.name;
        EXPECT_EQ (panel.getNameLabel (4).getTooltip(), name);
    }
}

// The sources tab hands its channel configuration to the session, which
// publishes one name per channel for the panels, on the message thread.
TEST_F (SummingMixer, TheSessionsChannelFileNamesNameTheChannels)
{
    auto& session = sim.session();
    session.setChannelFileNames ({ "Mixes/Drums.wav", "Mixes/Drums.wav", "Vox.wav" });
    // Three names went in and sixteen must come out, the rest empty. No pumping is needed here,
    // because the call was made on the message thread and publishes at once.
    ASSERT_EQ (session.channelNames.size(), 16);
    EXPECT_EQ (session.channelNames[2], "Vox.wav");
    EXPECT_EQ (session.channelNames[15], "");
    EXPECT_EQ (session.getChannelFileNames(), session.channelNames);
    panel.timerCallback (RND_SUM::namesTimer);
    EXPECT_EQ (pairs(), "1-2");
    EXPECT_EQ (panel.getNameLabel (2).getText(), "Vox.wav");

    juce::StringArray seventeen;
    // One name more than there are channels: the seventeenth must be dropped, so take15.wav ends
    // up on the last channel.
    for (int i = 0; i < 17; ++i)
        seventeen.add ("take" + juce::String (i) + ".wav");
    // The thread has ended by the time join returns, but the names are published on the message
    // thread, so they appear only once pumpUntil lets it run.
    std::thread ([&] { session.setChannelFileNames (seventeen); }).join();
    EXPECT_TRUE (pumpUntil ([&] { return session.channelNames[0] == "take0.wav"; }, 3000));
    EXPECT_EQ (session.channelNames.size(), 16);
    EXPECT_EQ (session.channelNames[15], "take15.wav");
    panel.timerCallback (RND_SUM::namesTimer);
    EXPECT_EQ (pairs(), "");
    EXPECT_EQ (panel.getNameLabel (15).getText(), "take15.wav");
}

TEST_F (SummingMixer, TheRealTimerPicksUpTheNamesAndLayoutHidesMidSide)
{
    // Set directly and without play, so the label can only change when the panel's own timer
    // fires.
    sim.session().channelNames = channels ({ { 7, "Keys.wav" }, { 8, "Keys.wav" } });
    EXPECT_TRUE (pumpUntil ([&] { return panel.getNameLabel (6).getText() == "Keys.wav"; }, 5000));
    EXPECT_EQ (pairs(), "7-8");
    EXPECT_TRUE (panel.isTimerRunning (RND_SUM::namesTimer));
    // The pans travel through their parameters.
    auto* pan8 = panel.getParams()[26 + 4];
    EXPECT_TRUE (pumpUntil ([&] { return pan8->getValue() == 1.0f; }, 3000));

    midSideBox.setVisible (true);
    // JUCE lays a component out again only when its size changes; the extra pixel makes sure that
    // it does, even if the panel already has its own size.
    panel.setSize (panel.getPanelWidth(), panel.getPanelHeight() + 1);
    EXPECT_FALSE (midSideBox.isVisible());
}
