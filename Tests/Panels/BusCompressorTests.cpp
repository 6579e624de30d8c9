/*
 * Drives the SSL_BUSPLUS panel by clicks, parameter changes, meter updates and state loads, then
 * checks what it enables, shows, logs and sends. Tests on the first fixture stay local: they
 * change a parameter or click a button and read widgets and parameters back straight away, with no
 * message pumping, so the panel's mode logic has to run synchronously. Tests on the second fixture
 * use a simulated connection, where changes leave in batches; they wait for the panel to settle,
 * note how many messages have arrived, act, settle again and compare only the newer ones.
 * Parameter values are shared by the panels of a unit, so tests put them back to their defaults or
 * set what they depend on.
 */
#include "EquipmentPanels.h"
#include "Indicator.h"
#include "LED.h"
#include "MessagePump.h"
#include "PanelFactory.h"
#include "PanelFixture.h"
#include "PanelSheet.h"
#include "PanelTestSupport.h"
#include "RGBIndicator.h"
#include "SSL_BUSPLUS.h"
#include "SimSession.h"
#include "SliderDiscrete.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>

using rkw::test::pumpUntil;
using rkw::test::SimSession;
using Id = ClientAudio::msg_base;
using S = SSL_BUSPLUS;

namespace
{
// Stands for a reading that is no number; the meter table expects it to give a black lamp and
// frame 0.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
// The same id goes into the simulated rack, the lookup of the granted unit and the filters on
// received messages, so it has to agree in all three.
constexpr int busEquipId = 60;

// A mouse click at the button's centre: a disabled or hidden button ignores it.
void click (juce::Button& b)
{
    // juce::Button makes its mouse handlers protected, while they are public in Component. Calling
    // through the base compiles and still reaches the button's own override.
    juce::Component& c = b;
    c.mouseDown (rkw::test::mouseEventFor (b, juce::ModifierKeys::leftButtonModifier));
    // A JUCE button normally fires on release, so the press alone would not count as a click.
    c.mouseUp (rkw::test::mouseEventFor (b, juce::ModifierKeys::leftButtonModifier));
}

// Sets a parameter as host automation does, to a value in its own range.
void set (const EquipComp& panel, int control, float value)
{
    // at() throws for an index past the list, and a negative index becomes a huge size_t and
    // throws as well, so a wrong control number fails the test instead of reading stray memory.
    auto* p = panel.getParams().at ((size_t) control);
    // The host interface takes values from 0 to 1. A distortion amount of 5 in its range of 0 to 8
    // is passed on as 0.625.
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

// Reads the parameter and not the widget, so a test can tell whether a widget's change got through
// to the parameter, in the parameter's own range.
float valueOf (const EquipComp& panel, int control)
{
    auto* p = panel.getParams().at ((size_t) control);
    return p->convertFrom0to1 (p->getValue());
}

// Every parameter back at its default, so that each test starts from the same unit.
void resetAll (const EquipComp& panel)
{
    for (auto* p : panel.getParams())
        p->setValueNotifyingHost (p->getDefaultValue());
}

// Gives each test one panel at default values, without a live connection. The reference is bound
// once, when the fixture is built: a test that resets or replaces the owned panel must not use the
// reference, or the two helpers that go through it, afterwards.
struct BusCompressor : rkw::test::PanelFixture
{
    // Builds the panel through the factory, as the application would, with the given numbers as
    // the unit's indicator readings. An empty list means that the unit has no readings. Returns
    // null if the factory gives nothing or a panel of another type.
    std::unique_ptr<SSL_BUSPLUS> make (const std::vector<double>& readings = {})
    {
        auto made = PanelFactory::create (sim.session(), unitWith ("SSL_BUSPLUS", readings));
        auto* p = dynamic_cast<SSL_BUSPLUS*> (made.get());
        // The factory's pointer still owns the object here, so a panel of the wrong type is
        // destroyed on return.
        if (p == nullptr)
            return nullptr;
        // Ownership is given up only after the cast has succeeded; the raw pointer is wrapped
        // again at the end, so exactly one owner deletes the panel.
        made.release();
        p->setSize (p->getPanelWidth(), p->getPanelHeight());
        p->setVisible (true);
        // The reset comes after the panel exists, so the widgets and the mode logic see the
        // defaults arrive as ordinary parameter changes.
        resetAll (*p);
        return std::unique_ptr<SSL_BUSPLUS> (p);
    }

    // Members are initialised in declaration order: the base fixture's session comes first, then
    // this panel, then the reference to it. Swapping the two lines would bind the reference to a
    // pointer that is not set yet.
    std::unique_ptr<SSL_BUSPLUS> owned = make();
    SSL_BUSPLUS& panel = *owned;

    juce::Component& control (int c) { return panel.getControl (c); }
    juce::ImageButton& push (S::PushButton b) { return panel.getPushButton (b); }
};

// Turns a state into one character, so that a whole row of states is compared as a single string
// and a failure shows all of them side by side.
juce::String bit (bool b)
{
    return b ? "1" : "0";
}
}

TEST_F (BusCompressor, ItBindsItsFirst53ParametersAndAShorterListFailsAtIndex52)
{
    auto unit = unitWith ("SSL_BUSPLUS", {});
    const auto& full = sim.session().instanceParams ("SSL_BUSPLUS_1");
    // The counts used below depend on this size: 53 bound controls plus the two distortion modes
    // make 55.
    ASSERT_EQ (full.size(), 55u);
    for (int c = 0; c < S::numBoundControls; ++c)
        EXPECT_EQ (panel.getSheet()->widgetForControl (c), c) << c;
    // Minus one means that no widget is bound to the parameter.
    EXPECT_EQ (panel.getSheet()->widgetForControl (S::distModeL), -1);
    EXPECT_EQ (panel.getSheet()->widgetForControl (S::distModeR), -1);

    // The distortion modes are only ever sent by number: 53 entries are enough.
    const rkw::AudioParameter::ParameterList enough (full.begin(), full.begin() + S::numBoundControls);
    EXPECT_NE (PanelFactory::create ({ sim.session(), unit, enough, nullptr, nullptr }), nullptr);

    // One entry fewer leaves indices 0 to 51, so binding the last control, index 52, is the first
    // lookup to fail.
    const rkw::AudioParameter::ParameterList shorter (full.begin(), full.begin() + S::numBoundControls - 1);
    // Capturing starts before the failing call, and exactly one line is expected, so a repeated
    // error message would fail too.
    rkw::test::LogLines log;
    // Declared outside the macro because the assignment happens inside it and the result is
    // checked afterwards.
    std::unique_ptr<EquipComp> none;
    EXPECT_NO_THROW (none = PanelFactory::create ({ sim.session(), unit, shorter, nullptr, nullptr }));
    EXPECT_EQ (none, nullptr);
    EXPECT_EQ (log.countContaining ("ERROR, panel factory, no panel for SSL_BUSPLUS: control index 52 "), 1);
    // A failed attempt must leave the unit usable: the complete list still gives a panel.
    EXPECT_NE (PanelFactory::create ({ sim.session(), unit, full, nullptr, nullptr }), nullptr);
}

TEST_F (BusCompressor, GroupedControlsAre40By40OnceAndOnlyMetersLampsAndModeSelectorAreLaidOut)
{
    for (const auto* group : { &panel.getLeftGroup(), &panel.getRightGroup(), &panel.getControlGroup(),
                               &panel.getSoloGroup() })
        for (auto* c : *group)
        {
            // The groups are lists for enabling and disabling, not containers; each member is a
            // direct child of the panel.
            EXPECT_EQ (c->getParentComponent(), &panel);
            // Image buttons take one half of their picture, the rest 40 x 40.
            if (dynamic_cast<juce::ImageButton*> (c) == nullptr)
            {
                EXPECT_EQ (c->getWidth(), 40) << c->getComponentID();
                EXPECT_EQ (c->getHeight(), 40) << c->getComponentID();
            }
        }
    EXPECT_EQ (panel.getLeftGroup().size(), 25u);
    EXPECT_EQ (panel.getRightGroup().size(), 25u);
    EXPECT_EQ (panel.getControlGroup().size(), 3u);
    EXPECT_EQ (panel.getSoloGroup().size(), 6u);

    EXPECT_EQ (push (S::modeButton).getBounds(), juce::Rectangle<int> (458, 15, 34, 20));
    EXPECT_EQ (push (S::distModeLButton).getBounds(), juce::Rectangle<int> (40, 250, 36, 22));
    EXPECT_EQ (control (S::mode).getBounds(), juce::Rectangle<int> (415, 58, 160, 10));
    EXPECT_EQ (panel.getMeter (false).getBounds(), juce::Rectangle<int> (290, 37, 118, 100));
    EXPECT_EQ (panel.getColourLamp (3).getBounds(), juce::Rectangle<int> (630, 154, 14, 7));
    EXPECT_EQ (panel.getModeLamp().getBounds(), juce::Rectangle<int> (718, 164, 14, 7));

    // The odd bounds serve as a marker. The panel is then made one pixel wider, because JUCE calls
    // resized only when the size really changes; a layout pass that touched this control would
    // overwrite the marker.
    control (1).setBounds (0, 0, 5, 5);
    panel.setSize (panel.getWidth() + 1, panel.getHeight());
    EXPECT_EQ (control (1).getBounds(), juce::Rectangle<int> (0, 0, 5, 5)) << "resized moved a grouped control";

    // The distortion amounts show only as label text.
    for (int c : { S::distL, S::distR })
    {
        // A widget without a parent can never be on screen, yet it stays bound to its parameter
        // and keeps sending and receiving values.
        EXPECT_EQ (control (c).getParentComponent(), nullptr);
        EXPECT_FALSE (control (c).isShowing());
    }
    // The default mode is linked, yet the right label stays at 0: a distortion amount set through
    // its parameter is not carried across, unlike one stepped with the plus and minus buttons.
    set (panel, S::distL, 3.0f);
    panel.refreshUI();
    EXPECT_EQ (panel.getDistLabel (false).getText(), "3");
    EXPECT_EQ (panel.getDistLabel (true).getText(), "0");
}

// Mode x CH 1 In x CH2 In x the DEQ switches of each side, all 64 combinations,
// set the way automation sets them.
TEST_F (BusCompressor, ModeChannelInAndDeqSwitchesDecideWhatIsEnabledAndShown)
{
    // One row per mode with what that mode alone decides; the channel and DEQ switches are
    // combined with it below.
    struct ModeRow
    {
        int mode;
        bool linked;      // the right channel follows the left
        bool solosShown;
        bool lampLit;
    };
    const ModeRow modes[] = { { 0, true, false, true }, { 1, true, false, true }, { 2, false, false, false },
                              { 3, false, true, false } };
    // Probe order of the strings below.
    const int probes[] = { 1,           S::gSeriesL, S::hfBandL, S::hfFastL, S::hfFastAutoL, S::lfFastL,
                           S::lfFastAutoL, 49,       S::gSeriesR, S::hfBandR, S::hfFastR, S::lfFastAutoR,
                           S::ch1In,    S::ch2In };
    for (const auto& m : modes)
        for (int combo = 0; combo < 16; ++combo)
        {
            // Each bit of the counter is one switch. Combination 7, for example, is 4 + 2 + 1:
            // both channels in, left DEQ on, right DEQ off.
            const bool ch1 = combo & 1, ch2 = combo & 2, deqL = combo & 4, deqR = combo & 8;
            SCOPED_TRACE ("mode " + juce::String (m.mode) + " ch1 " + bit (ch1) + " ch2 " + bit (ch2) + " deqL "
                          + bit (deqL) + " deqR " + bit (deqR));
            // The mode has to be set first, because it decides whether the left switches that
            // follow are copied to the right.
            set (panel, S::mode, (float) m.mode);
            // Left first: while linked the left switches carry the right ones along.
            for (int c : { S::ch1In, S::lfDeqL, S::hfDeqL })
                set (panel, c, c == S::ch1In ? ch1 : deqL);
            // Setting the right side last overwrites whatever linking has copied there, so each
            // combination really has its own right-hand values.
            for (int c : { S::ch2In, S::lfDeqR, S::hfDeqR })
                set (panel, c, c == S::ch2In ? ch2 : deqR);

            // The rule under test: a channel's controls need its In switch, and its band controls
            // need the DEQ switches as well. On the right, linking overrules both and locks
            // everything.
            const bool left = ch1, leftBand = ch1 && deqL;
            const bool right = ! m.linked && ch2, rightBand = right && deqR;
            // Mode 2 with combination 7 gives 11111111000011: seven left probes on, the right
            // threshold on, four right band probes off for lack of DEQ, then both In switches on.
            juce::String expected;
            for (bool b : { left, leftBand, leftBand, leftBand, leftBand, leftBand, leftBand, right, rightBand,
                            rightBand, rightBand, rightBand, true, ! m.linked })
                expected << bit (b);
            juce::String enabled;
            for (int p : probes)
                enabled << bit (control (p).isEnabled());
            EXPECT_EQ (enabled, expected);

            EXPECT_EQ (push (S::distModeLButton).isEnabled(), left);
            EXPECT_EQ (push (S::distModeRButton).isEnabled(), right);
            // The minus button is locked in every combination because no distortion edit is open.
            EXPECT_FALSE (push (S::distMinusRButton).isEnabled());
            EXPECT_TRUE (push (S::modeButton).isEnabled());
            EXPECT_TRUE (control (S::mode).isEnabled());
            // Mid Solo follows the first channel in all modes, even in those where it is hidden.
            EXPECT_EQ (control (S::midSolo).isEnabled(), left);
            EXPECT_EQ (control (S::midSolo).isVisible(), m.solosShown);
            EXPECT_EQ (control (S::sideSolo).isVisible(), m.solosShown);
            // The enabled state of Side Solo is checked only where the switch can be seen; while
            // it is hidden, no particular state is required.
            if (m.solosShown)
            {
                EXPECT_EQ (control (S::sideSolo).isEnabled(), ch2);
            }
            EXPECT_EQ (panel.getModeLamp().getState(), m.lampLit);
        }
}

TEST_F (BusCompressor, AFastAutoSwitchLocksItsFastSwitch)
{
    // The DEQ switch gates all three controls; within that, the automatic setting takes the manual
    // Fast switch out of use. With both on, the band and the automatic switch stay enabled and
    // Fast is locked, which reads 101.
    struct Case
    {
        bool deq, fastAuto;
        const char* bandFastAuto;   // HF Band, HF Fast, HF Fast Auto enabled
    };
    const Case cases[] = {
        { true, true, "101" }, { true, false, "111" }, { false, true, "000" }, { false, false, "000" },
    };
    // One linked and one separate mode are enough here. The channel switches are not touched, so
    // the expected values rest on both channels being in by default.
    for (int mode : { 0, 3 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE ("mode " + juce::String (mode) + " deq " + bit (c.deq) + " auto " + bit (c.fastAuto));
            set (panel, S::mode, (float) mode);
            set (panel, S::hfDeqL, c.deq);
            set (panel, S::hfFastAutoL, c.fastAuto);
            set (panel, S::hfDeqR, c.deq);
            set (panel, S::hfFastAutoR, c.fastAuto);
            juce::String left, right;
            for (int p : { S::hfBandL, S::hfFastL, S::hfFastAutoL })
                left << bit (control (p).isEnabled());
            for (int p : { S::hfBandR, S::hfFastR, S::hfFastAutoR })
                right << bit (control (p).isEnabled());
            EXPECT_EQ (left, c.bandFastAuto);
            // While linked, the right side stays locked although its switches were given the same
            // values as the left ones.
            EXPECT_EQ (right, mode == 3 ? juce::String (c.bandFastAuto) : juce::String ("000"));
        }
}

// Editing a distortion amount or soloing locks all but the controls of that edit.
TEST_F (BusCompressor, DistortionEditAndSoloLockTheRestOfThePanel)
{
    // One way of locking the panel per row. The two sentinels, a button number past the last one
    // and a negative control index, mean that the step is left out.
    struct Case
    {
        const char* what;
        int mode;
        bool ch1;
        S::PushButton distEdit;   // numPushButtons for none
        int solo;                 // -1 for none
        const char* enabled;
    };
    // Probes: Threshhold L, Dist Mode L, left label, Dist Minus L, Dist Plus L, Threshhold R,
    // Dist Mode R, right label, Dist Minus R, Dist Plus R, CH 1 In, Mode button, CH2 In,
    // Mid Solo, Side Solo, Mode selector.
    const Case cases[] = {
        { "no edit", 3, true, S::numPushButtons, -1, "1110011100111111" },
        { "Dist Mode L", 3, true, S::distModeLButton, -1, "0111100000000001" },
        { "Dist Mode L, linked", 0, true, S::distModeLButton, -1, "0111100000000001" },
        { "Dist Mode R", 3, true, S::distModeRButton, -1, "0000001111000001" },
        { "Mid Solo", 3, true, S::numPushButtons, S::midSolo, "0000000000000101" },
        { "Side Solo", 3, true, S::numPushButtons, S::sideSolo, "0000000000000011" },
        { "Mid Solo with CH 1 off", 3, false, S::numPushButtons, S::midSolo, "0000000000000101" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh panel per case, and only one: two panels of one unit would
        // both act on its switches.
        owned.reset();
        // Lives for one pass only, so it is gone before the next pass builds its own panel.
        auto fresh = make();
        set (*fresh, S::mode, (float) c.mode);
        set (*fresh, S::ch1In, c.ch1);
        set (*fresh, S::ch2In, 1.0f);
        // The click needs the button to be enabled, so it comes after the mode and channel
        // switches; the assertion stops the test if the click was ignored, since the locks would
        // then be missing for the wrong reason.
        if (c.distEdit != S::numPushButtons)
        {
            click (fresh->getPushButton (c.distEdit));
            ASSERT_TRUE (fresh->getPushButton (c.distEdit).getToggleState());
        }
        // An active solo leaves only itself and the mode selector enabled. In the last row the
        // first channel is off, which would normally disable Mid Solo, but it has to stay usable
        // so that it can be switched off again.
        if (c.solo >= 0)
            set (*fresh, c.solo, 1.0f);
        const std::initializer_list<juce::Component*> probes = {
            &fresh->getControl (1),
            &fresh->getPushButton (S::distModeLButton),
            &fresh->getDistLabel (false),
            &fresh->getPushButton (S::distMinusLButton),
            &fresh->getPushButton (S::distPlusLButton),
            &fresh->getControl (49),
            &fresh->getPushButton (S::distModeRButton),
            &fresh->getDistLabel (true),
            &fresh->getPushButton (S::distMinusRButton),
            &fresh->getPushButton (S::distPlusRButton),
            &fresh->getControl (S::ch1In),
            &fresh->getPushButton (S::modeButton),
            &fresh->getControl (S::ch2In),
            &fresh->getControl (S::midSolo),
            &fresh->getControl (S::sideSolo),
            &fresh->getControl (S::mode),
        };
        juce::String enabled;
        for (auto* p : probes)
            enabled << bit (p->isEnabled());
        EXPECT_EQ (enabled, c.enabled);
        // Clears the solo and the channel switches while this panel still exists, so that nothing
        // is carried over into the next row.
        resetAll (*fresh);
    }
    // Gives the fixture a live panel again. Its reference member still names the destroyed one, so
    // nothing after this line may use it.
    owned = make();
}

TEST_F (BusCompressor, ModeButtonStepsThroughTheFourModesAndSwitchesBothSolosOff)
{
    auto& selector = panel.getSelector (S::mode);
    // Starting from mode 0, five clicks go once round and one further, which covers the wrap from
    // 3 back to 0.
    for (int expected : { 1, 2, 3, 0, 1 })
    {
        click (push (S::modeButton));
        EXPECT_EQ (selector.getValue(), expected);
        EXPECT_EQ (valueOf (panel, S::mode), (float) expected);
        // The lamp is lit in the two linked modes, 0 and 1.
        EXPECT_EQ (panel.getModeLamp().getState(), expected < 2);
    }

    // A solo locks the Mode button; the Mode step itself still ends both solos.
    set (panel, S::mode, 3.0f);
    // Side goes on first, so that switching on Mid has to switch it off.
    set (panel, S::sideSolo, 1.0f);
    set (panel, S::midSolo, 1.0f);
    EXPECT_FALSE (panel.getSwitch (S::sideSolo).getToggleState()) << "the solos are exclusive";
    EXPECT_FALSE (push (S::modeButton).isEnabled());
    // The button is disabled now, so the click must do nothing and the mode stays at 3.
    click (push (S::modeButton));
    EXPECT_EQ (selector.getValue(), 3.0);
    // Calling the handler directly skips the button's enabled check and runs the mode step itself:
    // 3 wraps to 0 and the remaining solo ends.
    panel.buttonClicked (&push (S::modeButton));
    EXPECT_EQ (selector.getValue(), 0.0);
    EXPECT_FALSE (panel.getSwitch (S::midSolo).getToggleState());
    EXPECT_FALSE (panel.getSwitch (S::sideSolo).getToggleState());
    EXPECT_EQ (valueOf (panel, S::midSolo), 0.0f);
    // With the solo gone its lock is lifted as well, so the left threshold can be used again.
    EXPECT_TRUE (control (1).isEnabled());
}

// A Mode change that is no click applies the mode logic at once.
TEST_F (BusCompressor, AModeChangeByDragOrAutomationRefreshesTheEnabledStates)
{
    // With the second channel in, only the linked mode keeps the right threshold locked, so the
    // changes below show the effect of the mode alone.
    set (panel, S::ch2In, 1.0f);
    ASSERT_FALSE (control (49).isEnabled());
    panel.getSelector (S::mode).setValue (2.0, juce::sendNotificationSync);   // a drag
    EXPECT_TRUE (control (49).isEnabled());
    EXPECT_FALSE (panel.getModeLamp().getState());
    set (panel, S::mode, 3.0f);   // automation
    EXPECT_TRUE (control (S::sideSolo).isVisible());
    set (panel, S::mode, 1.0f);
    EXPECT_FALSE (control (49).isEnabled());
    EXPECT_FALSE (control (S::sideSolo).isVisible());
    EXPECT_TRUE (panel.getModeLamp().getState());
}

TEST_F (BusCompressor, LinkedModesMirrorTheLeftSwitchesOntoTheRight)
{
    // Modes 0 and 1 copy each left switch to the right, modes 2 and 3 keep the sides apart.
    struct Case
    {
        int mode;
        bool mirrored;
    };
    for (auto c : { Case { 0, true }, Case { 1, true }, Case { 2, false }, Case { 3, false } })
    {
        SCOPED_TRACE (c.mode);
        resetAll (panel);
        set (panel, S::mode, (float) c.mode);
        // Each left switch of the table, clicked on.
        const std::pair<int, int> pairs[] = { { S::lowThdL, S::lowThdR },   { S::feedbackL, S::feedbackR },
                                              { S::postDeqL, S::postDeqR }, { S::fineL, S::fineR },
                                              { S::lfDeqL, S::lfDeqR },     { S::hfDeqL, S::hfDeqR },
                                              { S::gSeriesL, S::gSeriesR }, { S::hfBandL, S::hfBandR },
                                              { S::hfFastAutoL, S::hfFastAutoR }, { S::lfFastAutoL, S::lfFastAutoR } };
        // The order of the table matters: the band switches ignore clicks until the DEQ switches
        // are on, so the DEQ pairs come before the G Series, band and automatic pairs.
        for (auto [l, r] : pairs)
        {
            click (panel.getSwitch (l));
            ASSERT_TRUE (panel.getSwitch (l).getToggleState()) << l;
            EXPECT_EQ (panel.getSwitch (r).getToggleState(), c.mirrored) << l;
            // Checks the parameter besides the widget, because a switch that only looked right
            // would leave the right-hand value unchanged.
            EXPECT_EQ (valueOf (panel, r), c.mirrored ? 1.0f : 0.0f) << l;
        }
        // The knobs stay apart.
        set (panel, 7, 0.9f);
        // Control 40 must not take over the 0.9 just given to control 7, in linked and separate
        // modes alike.
        EXPECT_NE (valueOf (panel, 40), 0.9f);
    }
}

TEST_F (BusCompressor, DistButtonsStepBothAmountsWhileLinkedAndStopAtTheirEnds)
{
    // The amounts run from 0 to 8: twelve clicks on plus end at 8 on both sides while linked, and
    // one click on minus at 0 stays at 0.
    struct Case
    {
        int mode;
        S::PushButton button;
        int clicks;
        float distL, distR;
    };
    const Case cases[] = {
        { 0, S::distPlusLButton, 1, 1, 1 },   { 3, S::distPlusLButton, 1, 1, 0 },
        { 0, S::distPlusLButton, 12, 8, 8 },  { 0, S::distMinusLButton, 1, 0, 0 },
        { 3, S::distPlusRButton, 3, 0, 3 },   { 2, S::distMinusRButton, 1, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + " " + push (c.button).getName() + " x" + juce::String (c.clicks));
        resetAll (panel);
        set (panel, S::mode, (float) c.mode);
        // Each side's plus and minus buttons work only while that side's distortion edit is open,
        // so the matching edit button is looked up first.
        auto& edit = push (c.button == S::distPlusLButton || c.button == S::distMinusLButton ? S::distModeLButton
                                                                                            : S::distModeRButton);
        // The edit button is not bound to a parameter, so resetting the parameters need not
        // release it. Closing an open edit first makes sure that the next click opens one.
        if (edit.getToggleState())
            click (edit);
        click (edit);
        ASSERT_TRUE (push (c.button).isEnabled());
        for (int i = 0; i < c.clicks; ++i)
            click (push (c.button));
        EXPECT_EQ (valueOf (panel, S::distL), c.distL);
        EXPECT_EQ (valueOf (panel, S::distR), c.distR);
        EXPECT_EQ (panel.getDistLabel (false).getText(), juce::String ((int) c.distL));
        EXPECT_EQ (panel.getDistLabel (true).getText(), juce::String ((int) c.distR));
        // Closes the edit again; otherwise the rest of the panel would still be locked in the next
        // row.
        click (edit);
    }
}

TEST_F (BusCompressor, ColourLampsAndMetersFollowTheirReadingsFromTheFirstUpdateOn)
{
    // Reading 0 colours the first lamp, reading 2 moves the left meter, reading 4 colours the
    // fourth lamp and reading 5 moves the right meter. A lamp reading is a plain RGB number:
    // 16711680 is 0xFF0000, shown as opaque red. A meter reading is held between 0 and 1 and
    // scaled to 89 frames, rounded: 0.5 gives 44.5 and so frame 45, 0.25 gives frame 22 and 1.7
    // ends at 89.
    struct Case
    {
        const char* what;
        std::vector<double> readings;
        uint32_t lamp1, lamp4;
        int leftFrame, rightFrame;
    };
    const Case cases[] = {
        { "red and green", { 16711680.0, 0, 0.5, 0, 65280.0, 1.7 }, 0xFFFF0000, 0xFF00FF00, 45, 89 },
        { "black", { 0, 0, 0, 0, 0, 0 }, 0xFF000000, 0xFF000000, 0, 0 },
        { "no readings", {}, 0xFF000000, 0xFF000000, 0, 0 },
        { "only the first lamp", { 255.0 }, 0xFF0000FF, 0xFF000000, 0, 0 },
        { "not numbers", { notANumber, 0, notANumber, 0, notANumber, -3.0 }, 0xFF000000, 0xFF000000, 0, 0 },
        // Beyond the float range a colour reads as 0.
        { "huge", { 1e300, 0, 1e300, 0, -1e300, 0.25 }, 0xFF000000, 0xFF000000, 89, 22 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto p = make (c.readings);
        // No reading before the first update.
        EXPECT_EQ (p->getColourLamp (0).getColour(), 0u);
        EXPECT_EQ (p->getMeter (false).getCurrentFrame(), 0);
        // Readings are fetched here and not on construction. Missing ones count as 0, which is
        // opaque black for a lamp, unlike the fully transparent 0 it has before.
        p->updateMeters();
        EXPECT_EQ (p->getColourLamp (0).getColour(), c.lamp1);
        EXPECT_EQ (p->getColourLamp (3).getColour(), c.lamp4);
        EXPECT_EQ (p->getMeter (false).getCurrentFrame(), c.leftFrame);
        EXPECT_EQ (p->getMeter (true).getCurrentFrame(), c.rightFrame);
        EXPECT_FALSE (p->getColourLamp (0).isDisc());
    }
}

TEST_F (BusCompressor, ItsModeLogicWritesItsOwnLogLines)
{
    // Starts collecting after the panel has been built and reset, so the lines counted come from
    // the changes below. A change may refresh more than once, hence at least one line and not
    // exactly one.
    rkw::test::LogLines log;
    set (panel, S::mode, 3.0f);
    EXPECT_GE (log.countContaining (" Refresh UI - current mode: 3"), 1);
    EXPECT_GE (log.countContaining (" EnableMidSide: 1"), 1);
    EXPECT_GE (log.countContaining (" EnableControl: 1"), 1);
    set (panel, S::midSolo, 1.0f);
    EXPECT_GE (log.countContaining (" EnableAllInputs: 0"), 1);
}

namespace
{
// Puts one bus compressor into the simulated rack. The model string has to match the name the
// factory knows the panel by.
void addBusCompressor (rkw::sim::Scenario& scenario)
{
    rkw::sim::Scenario::Unit unit;
    unit.equipId = busEquipId;
    unit.model = "SSL_BUSPLUS";
    unit.shortName = "SSL_BUSPLUS_1";
    unit.longName = "SSL_BUSPLUS";
    unit.numIndicators = 6;
    scenario.units.push_back (unit);
}

// The bus compressor on a granted connection, with what the rack received of it.
struct BusCompressorOnTheWire : ::testing::Test
{
    // Runs once before the first test of the suite; the factory can create a panel only after its
    // type has been installed.
    static void SetUpTestSuite() { EquipmentPanels::install(); }

    // The order of these members counts: they are destroyed from last to first, so the panel goes
    // while the session it talks to still exists.
    rkw::test::ScopedSharedData pack { rkw::test::packSharedData() };
    SimSession sim { true, addBusCompressor };
    std::unique_ptr<SSL_BUSPLUS> panel;

    void SetUp() override
    {
        // Null means that the connection did not grant the unit. A fatal failure in SetUp makes
        // GoogleTest skip the test body, so no test runs without a panel.
        auto unit = sim.unit (busEquipId);
        ASSERT_NE (unit, nullptr) << "not granted";
        auto made = PanelFactory::create (sim.session(), unit);
        panel.reset (dynamic_cast<SSL_BUSPLUS*> (made.release()));
        ASSERT_NE (panel, nullptr);
        panel->setSize (panel->getPanelWidth(), panel->getPanelHeight());
        panel->setVisible (true);
        // Lets the messages sent on start-up arrive first, so that they are not counted as the
        // result of a test's own action.
        settle();
    }

    // Everything the batch has to send is sent and has arrived.
    void settle()
    {
        // The wait comes before the flush: the flush only covers what has been sent, and a change
        // still waiting in the batch would arrive after it.
        ASSERT_TRUE (pumpUntil ([&] { return ! panel->hasPendingChanges(); }, 3000));
        ASSERT_TRUE (sim.flush());
    }

    // Returns the single-control messages for this unit since the connection began, oldest first.
    // Tests remember the size and look at what was added later.
    std::vector<std::pair<int, float>> setControls() const
    {
        std::vector<std::pair<int, float>> out;
        for (auto& m : sim.received (Id::SET_CONTROL))
            if (m->set_control().equip_id() == busEquipId)
                out.emplace_back (m->set_control().control_index(), m->set_control().value());
        return out;
    }
    std::vector<std::shared_ptr<const ClientAudio::msg_base>> loads() const
    {
        std::vector<std::shared_ptr<const ClientAudio::msg_base>> out;
        for (auto& m : sim.received (Id::CONTROLS))
            if (m->controls().equip_id() == busEquipId)
                out.push_back (m);
        return out;
    }
    // Returns the entries after the first ones counted earlier: with 5 before and 7 now, the last
    // two. The limit keeps the start from passing the end of the list.
    std::vector<std::pair<int, float>> since (size_t before) const
    {
        const auto all = setControls();
        return { all.begin() + (std::ptrdiff_t) std::min (before, all.size()), all.end() };
    }
};

std::string describe (const std::vector<std::pair<int, float>>& sent)
{
    std::string s;
    for (auto [index, value] : sent)
        s += std::to_string (index) + "=" + juce::String (value).toStdString() + " ";
    return s;
}
}

TEST_F (BusCompressorOnTheWire, EveryBoundControlSendsItsIndexAndValue)
{
    const size_t before = setControls().size();
    for (int i = 0; i < S::numBoundControls; ++i)
    {
        auto& w = panel->getControl (i);
        // Moves each slider to whichever end it is not at, and flips each button, because a
        // control set to the value it already has would send nothing.
        if (auto* s = dynamic_cast<juce::Slider*> (&w))
            s->setValue (s->getValue() == s->getMaximum() ? s->getMinimum() : s->getMaximum(),
                         juce::sendNotificationSync);
        else if (auto* b = dynamic_cast<juce::Button*> (&w))
            b->setToggleState (! b->getToggleState(), juce::sendNotificationSync);
    }
    settle();
    // One switch can change others, through linking or the exclusive solos, so an index may arrive
    // more than once; the last value is the one that counts.
    std::map<int, float> last;
    for (auto [index, value] : since (before))
        last[index] = value;
    ASSERT_EQ (last.size(), (size_t) S::numBoundControls) << describe (since (before));
    // Compares with the parameter as it stands at the end and not with the value set in the loop,
    // which a later control may have changed again.
    for (auto [index, value] : last)
        EXPECT_NEAR (value, valueOf (*panel, index), 1e-3) << "control " << index;
}

TEST_F (BusCompressorOnTheWire, DistModeButtonsSendTheDistortionStageDirectlyInOrder)
{
    // The direct messages go out at once and in this order: 4K Mode for the left, for the right as
    // well when linked, and last the distortion mode at index 53.
    struct Case
    {
        int mode;
        std::vector<std::pair<int, float>> direct;
        bool rightFourK;
    };
    const Case cases[] = {
        { 0, { { 4, 1.0f }, { 44, 1.0f }, { 53, 1.0f } }, true },
        { 2, { { 4, 1.0f }, { 53, 1.0f } }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        set (*panel, S::mode, (float) c.mode);
        // Both 4K switches start off, so that the click really has to turn them on; settling keeps
        // these changes out of the count.
        set (*panel, S::fourKModeL, 0.0f);
        set (*panel, S::fourKModeR, 0.0f);
        settle();

        const size_t before = setControls().size();
        auto& distMode = panel->getPushButton (S::distModeLButton);
        click (distMode);
        ASSERT_TRUE (distMode.getToggleState());
        EXPECT_TRUE (panel->getSwitch (S::fourKModeL).getToggleState());
        EXPECT_EQ (panel->getSwitch (S::fourKModeR).getToggleState(), c.rightFourK);
        settle();
        const auto sent = since (before);
        // Guards the iterator arithmetic below, which would run past the end if fewer messages had
        // arrived.
        ASSERT_GE (sent.size(), c.direct.size());
        const std::vector<std::pair<int, float>> first (sent.begin(), sent.begin() + (std::ptrdiff_t) c.direct.size());
        EXPECT_EQ (first, c.direct) << describe (sent);
        // What follows is the batch of the switched 4K Mode parameters.
        std::set<int> batch;
        for (size_t i = c.direct.size(); i < sent.size(); ++i)
            batch.insert (sent[i].first);
        // The switched parameters are sent a second time by the normal batch. Order and repeats do
        // not matter there, so sets are compared. Index 53 must be absent, as it is only sent
        // directly.
        const std::set<int> expectedBatch = c.rightFourK ? std::set<int> { 4, 44 } : std::set<int> { 4 };
        EXPECT_EQ (batch, expectedBatch) << describe (sent);

        // Off: only the distortion mode, and 4K Mode stays on.
        const size_t beforeOff = setControls().size();
        click (distMode);
        ASSERT_FALSE (distMode.getToggleState());
        settle();
        EXPECT_EQ (since (beforeOff), (std::vector<std::pair<int, float>> { { 53, 0.0f } }));
        EXPECT_TRUE (panel->getSwitch (S::fourKModeL).getToggleState());
    }
}

TEST_F (BusCompressorOnTheWire, AStateLoadIsOneControlsMessageThenARefreshAndNoSingleControls)
{
    // The starting state differs from the one to be loaded in mode and distortion edit, so each
    // check after the load proves a change.
    set (*panel, S::mode, 2.0f);
    set (*panel, S::ch2In, 1.0f);
    click (panel->getPushButton (S::distModeRButton));
    ASSERT_TRUE (panel->getPushButton (S::distModeRButton).getToggleState());
    settle();

    juce::XmlElement state ("SSL_BUSPLUS");
    panel->saveState (state);
    // One entry per parameter, including the two distortion modes that have no widget.
    ASSERT_EQ (state.getNumChildElements(), 55);
    // The saved state goes back to linked mode with Dist L at 5.
    for (auto* child : state.getChildIterator())
    {
        // Saved values are normalised to the range 0 to 1, so an amount of 5 out of 8 is written
        // as 0.625.
        if (child->getIntAttribute ("id") == S::mode)
            child->setAttribute ("value", 0.0);
        if (child->getIntAttribute ("id") == S::distL)
            child->setAttribute ("value", 5.0 / 8.0);
    }
    // Entries that name no control are left out, with a log line each.
    for (const char* id : { "", "55", "-1", "seven" })
    {
        // Valid ids run from 0 to 54, so 55 is just past the end. JUCE reads the word as integer
        // 0, which would name a real control, so it must be rejected by its text.
        auto* bad = state.createNewChildElement ("PARAM");
        if (*id != 0)
            bad->setAttribute ("id", id);
        bad->setAttribute ("value", 1.0);
    }

    const int skippedBefore = sim.log().countContaining ("SSL_BUSPLUS, load state, entry skipped");
    const size_t setBefore = setControls().size();
    const size_t loadsBefore = loads().size();
    EXPECT_NO_THROW (panel->loadState (&state));
    EXPECT_EQ (sim.log().countContaining ("SSL_BUSPLUS, load state, entry skipped"), skippedBefore + 4);

    // Refreshed: Dist Mode R is off again, the right side follows the left, Dist L reads 5.
    EXPECT_FALSE (panel->getPushButton (S::distModeRButton).getToggleState());
    EXPECT_TRUE (panel->getModeLamp().getState());
    EXPECT_FALSE (panel->getControl (49).isEnabled());
    EXPECT_TRUE (panel->getControl (1).isEnabled());
    EXPECT_EQ (panel->getDistLabel (false).getText(), "5");

    // A later change is a batch of its own: had the load left any control
    // marked, it would travel in this batch or before it.
    set (*panel, 7, 0.25f);
    // Waits for the new change itself, because the point is to see what travels before it or along
    // with it.
    ASSERT_TRUE (pumpUntil (
        [&] {
            for (auto [index, value] : since (setBefore))
                if (index == 7)
                    return true;
            return false;
        },
        5000));
    ASSERT_TRUE (sim.flush());
    EXPECT_EQ (since (setBefore), (std::vector<std::pair<int, float>> { { 7, 0.25f } }))
        << describe (since (setBefore));

    const auto sentLoads = loads();
    // Whatever the number of entries, a load is a single message, and the four bad entries add
    // nothing to its 55 controls.
    ASSERT_EQ (sentLoads.size(), loadsBefore + 1);
    const auto& controls = sentLoads.back()->controls();
    ASSERT_EQ (controls.controls_size(), 55);
    for (int i = 0; i < controls.controls_size(); ++i)
    {
        EXPECT_EQ (controls.controls (i).control_index(), i);
        // The unit's id stands once in the enclosing message; the entries leave theirs at 0.
        EXPECT_EQ (controls.controls (i).equip_id(), 0);
    }
    EXPECT_EQ (controls.controls (S::mode).value(), 0.0f);
    // The message carries values in the parameter's own range, so the saved 0.625 arrives as 5.
    EXPECT_EQ (controls.controls (S::distL).value(), 5.0f);

    // Without an element: the current values, one entry per parameter.
    panel->loadState (nullptr);
    settle();
    EXPECT_EQ (loads().size(), loadsBefore + 2);
    EXPECT_EQ (loads().back()->controls().controls_size(), 55);
    // The one message is still the change of control 7: loading without an element sends no single
    // controls either.
    EXPECT_EQ (since (setBefore).size(), 1u);
}
