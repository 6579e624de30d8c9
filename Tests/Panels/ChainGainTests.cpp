/*
 * Drives the level meter on its own and the gain strips against a simulated rack, comparing
 * pixels, repaint regions, rack properties and recorded messages. A fader or button change goes
 * from the strip into the rack tree and from there, after a delay, into an audio link message, so
 * the message loop has to be pumped before messages are examined. The strip tests share a fixture
 * with two stereo positions, and several table-driven ones lay the rack out again per row so that
 * gains from an earlier row cannot leak in. Enabled states and button visibility are refreshed by
 * a timer that needs the strip in a window.
 */
#include "ChainRig.h"
#include "MeterComp.h"
#include "MonoMeterGainComp.h"
#include "OnScreen.h"
#include "RepaintLog.h"
#include "StereoMeterGainComp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <limits>

using rkw::RackModel;
using rkw::test::ChainRig;
using rkw::test::pumpUntil;

//==============================================================================
// The level meter

TEST (MeterCompTest, LinearLevelsFillTheMinus40To0DbScale)
{
    // The expected fraction is (20 log10 (linear) + 3.0103 + 40) / 40, held to 0..1. For 0.5 that
    // is (-6.0206 + 3.0103 + 40) / 40 = 0.9247.
    struct Case
    {
        float linear;
        float expected;
    };
    // Infinity has to give 0 like NaN, not 1: clamping to the top of the scale would be the wrong
    // result for it. Zero and negative input have no logarithm to use and also read as an empty
    // bar.
    const Case cases[] = {
        { 1.0f, 1.0f },            // +3 dB is held at 0 dB
        { 0.5f, 0.924742f },       // -3.0103 dB
        { 0.01f, 0.075257f },      // -36.99 dB
        { 0.0f, 0.0f },
        { -0.5f, 0.0f },
        { 0.005f, 0.0f },          // below -40 dB
        { std::nanf (""), 0.0f },
        { std::numeric_limits<float>::infinity(), 0.0f },   // not a reading
    };
    for (const auto& c : cases)
        EXPECT_NEAR (MeterComp::levelFor (c.linear), c.expected, 1.0e-4f) << c.linear;
}

// Of the 217 rows the lamp takes 0 to 3, rows 4 and 5 are a gap, and the bar takes 6 to 216. The
// pixel checks below depend on this split.
TEST (MeterCompTest, A217PixelMeterHasA211PixelBarWhoseUpperHalfIsBlackAtHalfScale)
{
    MeterComp meter;
    meter.setBounds (0, 0, 5, 217);
    EXPECT_EQ (meter.getBarArea(), juce::Rectangle<int> (0, 6, 5, 211));
    EXPECT_EQ (meter.getLampArea(), juce::Rectangle<int> (0, 0, 5, 4));

    // 0.1 is -16.99 dB, about half of the scale.
    const float linear = std::pow (10.0f, (-20.0f - 3.0103f) / 20.0f);
    // The input is about 0.0707: -23.01 dB plus the 3.01 dB offset is -20 dB, the middle of the 40
    // dB scale.
    meter.setLevel (linear);
    // An assertion, because the row numbers below mean nothing unless the level is one half.
    ASSERT_NEAR (meter.getLevel(), 0.5f, 1.0e-4f);
    const auto image = rkw::test::render (meter);
    // Column 2 is the middle of the 5 pixel width, clear of either edge.
    const auto isBlack = [&] (int y) { return image.getPixelAt (2, y).getBrightness() < 0.01f; };
    EXPECT_TRUE (isBlack (6));
    // Half of 211 rows is 105.5, cut to 105 unlit rows. They are rows 6 to 110, so 6 + 104 is the
    // last black one and 6 + 105 the first lit one.
    EXPECT_TRUE (isBlack (6 + 104)) << "the upper 105 rows of the bar are black";
    EXPECT_FALSE (isBlack (6 + 105)) << "the lit part starts right below them";
    EXPECT_FALSE (isBlack (216));
    EXPECT_TRUE (isBlack (1)) << "an unlit lamp is black";

    meter.setLamp (true);
    EXPECT_EQ (rkw::test::render (meter).getPixelAt (2, 1), juce::Colours::red.darker (0.4f));
}

TEST (MeterCompTest, ASteadyReadingAsksForNoRepaintAndAMovedBarOnlyForTheRowsItChanged)
{
    MeterComp meter;
    meter.setBounds (0, 0, 5, 217);
    meter.setVisible (true);
    auto& log = rkw::test::RepaintLog::attachTo (meter);
    const auto bar = meter.getBarArea();
    // 0.1 fills about half of the 211 rows, 0.5 all but 16 of them.
    const float half = std::pow (10.0f, (-20.0f - 3.0103f) / 20.0f);
    // Mirrors the cut to whole rows that the expected areas rely on: the half level leaves 105
    // rows unlit, and 0.5 leaves 15 (211 * 0.0753 = 15.88).
    const auto unlit = [&] (float level) { return (int) ((float) bar.getHeight() * (1.0f - MeterComp::levelFor (level))); };

    // The meter starts empty, so this first level has to repaint the rows from 6 + 105 = 111 down
    // to the bottom of the bar.
    meter.setLevel (half);
    EXPECT_EQ (log.areas.getBounds(), bar.withTrimmedTop (unlit (half))) << "from empty: the rows it lights";
    struct Case
    {
        const char* what;
        std::function<void()> change;
        juce::Rectangle<int> expected;   // empty: nothing to repaint
    };
    // The rows run in order and each starts from the state the one before left, so they cannot be
    // reordered freely. Going from the half level to 0.5 changes 105 - 15 = 90 rows starting at 6
    // + 15 = 21, and going back changes the same 90. The factor 1.0001 moves the bar by less than
    // a hundredth of a row. The last row clears the log itself, because dropping to silence does
    // repaint and is not what it checks.
    const Case cases[] = {
        { "the same level again", [&] { meter.setLevel (half); }, {} },
        { "a level within the same row", [&] { meter.setLevel (half * 1.0001f); }, {} },
        { "a higher level",
          [&] { meter.setLevel (0.5f); },
          { bar.getX(), bar.getY() + unlit (0.5f), bar.getWidth(), unlit (half) - unlit (0.5f) } },
        { "back down", [&] { meter.setLevel (half); },
          { bar.getX(), bar.getY() + unlit (0.5f), bar.getWidth(), unlit (half) - unlit (0.5f) } },
        { "the lamp as it is", [&] { meter.setLamp (false); }, {} },
        { "the lamp lit", [&] { meter.setLamp (true); }, meter.getLampArea() },
        { "the lamp still lit", [&] { meter.setLamp (true); }, {} },
        { "a reading that is not a number, after silence", [&] { meter.setLevel (0.0f); log.clear(); meter.setLevel (std::nanf ("")); }, {} },
    };
    for (const auto& c : cases)
    {
        log.clear();
        c.change();
        // Compares the box around the repaints; with nothing logged that is the empty rectangle,
        // which matches an expected {}.
        EXPECT_EQ (log.areas.getBounds(), c.expected) << c.what << ": " << log.describe();
    }
}

//==============================================================================
// Gain strips

struct GainStripTest : ::testing::Test
{
    // Googletest builds a new fixture for each test, so each one gets its own simulator session
    // and rack.
    ChainRig rig;

    void SetUp() override { rig.setRack ({ { ChainRig::ua1176, ChainRig::ua1176 }, { ChainRig::ua1176b, ChainRig::ua1176b } }); }
};

// With linking on, the right fader follows the left at a fixed distance: an offset of 3 and a left
// value of -5 give a right value of -2. The partner must be written once, without the change
// bouncing between the two faders.
TEST_F (GainStripTest, LinkedFadersKeepTheirOffsetWithASingleWrite)
{
    StereoMeterGainComp strip (0, rig.session(), false);
    auto p = rig.position (0);
    // The right gain is set before the link is switched on, so the offset to keep is 3 - 0 = 3.
    p.setProperty (RackModel::gainRight, 3.0, nullptr);
    p.setProperty (RackModel::gainLink, true, nullptr);
    EXPECT_FLOAT_EQ (strip.getLinkOffset(), 3.0f);

    int writesOfRight = 0;
    // Counts property changes of the right gain; the comparison adds 1 for that property and 0 for
    // another.
    struct Counter : juce::ValueTree::Listener
    {
        int& n;
        explicit Counter (int& c) : n (c) {}
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override { n += id == RackModel::gainRight; }
    } counter (writesOfRight);
    // Attached after the set-up writes, so the count covers the fader move alone.
    p.addListener (&counter);

    strip.leftFader.setValue (-5.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ ((double) p[RackModel::gainLeft], -5.0);
    EXPECT_DOUBLE_EQ ((double) p[RackModel::gainRight], -2.0);
    EXPECT_DOUBLE_EQ (strip.rightFader.getValue(), -2.0);
    EXPECT_EQ (writesOfRight, 1);
    // The counter is a local object, so it is detached before it goes out of scope.
    p.removeListener (&counter);
}

TEST_F (GainStripTest, ABurstOfFaderMovesSendsOneAudioLink100msAfterTheFirst)
{
    StereoMeterGainComp strip (0, rig.session(), false);
    // The strip's own start-up send, then a clean record.
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.audioLinks (0).empty(); }, 3000));
    // Without this the start-up link would satisfy the next wait and be mistaken for the result of
    // the burst.
    rig.sim.sim().clearRecords();

    const auto first = std::chrono::steady_clock::now();
    // The three moves run without the message loop turning in between, so a delayed send can only
    // start once they are all made.
    for (const double gain : { -1.0, -2.0, -3.0 })
        strip.leftFader.setValue (gain, juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.audioLinks (0).empty(); }, 3000));
    const auto links = rig.audioLinks (0);
    using Ms = std::chrono::duration<double, std::milli>;
    // Well after the moves, not at once: the framework's timer thread counts
    // a new timer's first interval from when it last woke, which on a loaded
    // machine lets it fire some milliseconds early.
    EXPECT_GE (Ms (links.front().time - first).count(), 50.0);
    // The message carries a linear factor, not decibels. The last move, -3 dB, gives 10^(-3/20) =
    // 0.708, which shows that the values are read when sending and not when the first move came
    // in.
    EXPECT_NEAR (links.front().envelope->set_audio_link().gain_left(), std::pow (10.0, -3.0 / 20.0), 1.0e-4);

    // A link sent after the strip's would arrive behind any second one of the strip's.
    rig.session().sendAudioLink (1);
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.audioLinks (1).empty(); }, 3000));
    EXPECT_EQ (rig.audioLinks (0).size(), 1u);
}

// Switching I/O Link on writes the negated input gains into the following position, so that -4 dB
// going in is made up by +4 dB coming out. The mono strip mirrors the left gain alone, which
// leaves the right gain of position 1 at 0.
TEST_F (GainStripTest, IoLinkMirrorsTheInputGainsIntoTheNextPositionAndSendsBoth)
{
    struct Case
    {
        bool stereo;
        double expectRight;
    };
    for (const Case c : { Case { true, 6.0 }, Case { false, 0.0 } })
    {
        SCOPED_TRACE (c.stereo ? "stereo" : "mono");
        // A fresh rack makes the gains of position 1 start from 0 again, so the mono pass cannot
        // see the 6 dB written by the stereo pass.
        rig.setRack ({ { ChainRig::ua1176, ChainRig::ua1176 }, { ChainRig::ua1176b, ChainRig::ua1176b } });
        rig.sim.sim().clearRecords();
        std::unique_ptr<MeterGainComp> strip;
        if (c.stereo)
            strip = std::make_unique<StereoMeterGainComp> (0, rig.session(), false);
        else
            strip = std::make_unique<MonoMeterGainComp> (0, rig.session());
        // The gains are in place before the button is switched, as the check below reads position
        // 1 straight after the click without pumping.
        rig.position (0).setProperty (RackModel::gainLeft, -4.0, nullptr);
        rig.position (0).setProperty (RackModel::gainRight, -6.0, nullptr);

        strip->ioLinkButton.setToggleState (true, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ ((double) rig.position (1)[RackModel::gainLeft], 4.0);
        EXPECT_DOUBLE_EQ ((double) rig.position (1)[RackModel::gainRight], c.expectRight);

        ASSERT_TRUE (pumpUntil ([&] { return ! rig.audioLinks (0).empty() && ! rig.audioLinks (1).empty(); }, 3000));
        // 4 dB as a linear factor is 10^(4/20) = 1.585.
        EXPECT_NEAR (rig.audioLinks (1).front().envelope->set_audio_link().gain_left(), std::pow (10.0, 4.0 / 20.0), 1.0e-4);
    }
}

// The mean is the sum over a fixed window of 50 entries divided by 50, and half of it goes to each
// side with opposite signs. Fifty samples of 1 dB give -0.5 and +0.5; twenty give 20 / 50 = 0.4 dB
// and so -0.2 and +0.2.
TEST_F (GainStripTest, BalanceCorrectsByTheMeanOfFiftySamples)
{
    struct Case
    {
        int samples;
        float db;
        double expectLeft, expectRight;
        bool logged;
    };
    const Case cases[] = {
        { 50, 0.15f, 0.0, 0.0, false },   // within 0.2 dB: left alone
        { 50, 1.0f, -0.5, 0.5, true },
        { 20, 1.0f, -0.2, 0.2, true },    // unwritten entries count as 0
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.samples);
        rig.setRack ({ { ChainRig::ua1176, ChainRig::ua1176 }, { ChainRig::ua1176b, ChainRig::ua1176b } });
        // Position 1, since the strip of position 0 has no balance button to click.
        StereoMeterGainComp strip (1, rig.session(), false);
        rkw::test::LogLines log;
        for (int i = 0; i < c.samples; ++i)
            strip.recordImbalance (c.db);
        // JUCE delivers a triggered click asynchronously, so the gains are not corrected until the
        // loop below has run.
        strip.balanceButton.triggerClick();
        pumpUntil ([&] { return log.countContaining ("balancing, correction: ") > 0; }, c.logged ? 3000 : 0);
        EXPECT_NEAR ((double) rig.position (1)[RackModel::gainLeft], c.expectLeft, 1.0e-6);
        EXPECT_NEAR ((double) rig.position (1)[RackModel::gainRight], c.expectRight, 1.0e-6);
        EXPECT_EQ (log.countContaining ("balancing, correction: ") > 0, c.logged);
    }
}

// The button still exists as a member of the strip, but without a parent it can neither be drawn
// nor clicked.
TEST_F (GainStripTest, TheInputStripOfTheFirstSlotHasNoBalanceButton)
{
    StereoMeterGainComp first (0, rig.session(), false);
    StereoMeterGainComp second (1, rig.session(), false);
    EXPECT_EQ (first.balanceButton.getParentComponent(), nullptr);
    EXPECT_EQ (second.balanceButton.getParentComponent(), &second);
}

// The strip sits at position 1. Its own position being analog disables faders, link button and
// balance; the position before it being analog disables the balance alone.
TEST_F (GainStripTest, AnalogPositionsDisableTheirFadersAndTheBalanceAfterThem)
{
    struct Case
    {
        int analogPosition;   // -1: none
        bool fadersEnabled, balanceEnabled;
    };
    const Case cases[] = { { -1, true, true }, { 1, false, false }, { 0, true, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.analogPosition);
        rig.setRack ({ { ChainRig::ua1176, ChainRig::ua1176 }, { ChainRig::ua1176b, ChainRig::ua1176b } });
        if (c.analogPosition >= 0)
            rig.position (c.analogPosition).setProperty (RackModel::analog, true, nullptr);
        StereoMeterGainComp strip (1, rig.session(), false);
        strip.setSize (139, 395);
        // The strip's timer runs while it is showing, so without a window the states below would
        // not be refreshed.
        rkw::test::OnScreen shown (strip);
        const auto settled = [&] {
            return strip.leftFader.isEnabled() == c.fadersEnabled && strip.rightFader.isEnabled() == c.fadersEnabled
                   && strip.linkButton.isEnabled() == c.fadersEnabled
                   && strip.balanceButton.isEnabled() == c.balanceEnabled;
        };
        // Start from the opposite states so that the strip's own tick must set them.
        for (juce::Component* w : { (juce::Component*) &strip.leftFader, (juce::Component*) &strip.rightFader,
                                    (juce::Component*) &strip.linkButton })
            w->setEnabled (! c.fadersEnabled);
        // Inverting the starting state rules out a pass that merely sees the defaults of a new
        // button.
        strip.balanceButton.setEnabled (! c.balanceEnabled);
        EXPECT_TRUE (pumpUntil (settled, 3000));
        // The selector reflects the strip's own position: id 2 when that is analog, id 1
        // otherwise, even if the position before it is.
        EXPECT_EQ (strip.modeSelector.getSelectedId(), c.analogPosition == 1 ? 2 : 1);
    }
}

TEST_F (GainStripTest, APartnerStudioServerShowsNeitherBalanceNorIoLink)
{
    struct Parent : juce::Component
    {
    } parent;
    parent.setSize (1280, 433);
    // Both strips edit position 1, and their place in the parent makes the difference: the one on
    // the left half shows I/O Link, the one on the right half Balance.
    StereoMeterGainComp left (1, rig.session(), false), right (1, rig.session(), false);
    parent.addAndMakeVisible (left);
    parent.addAndMakeVisible (right);
    left.setBounds (16, 38, 139, 395);
    right.setBounds (1124, 38, 139, 395);
    rkw::test::OnScreen shown (parent);
    // Confirms that the buttons are there first; otherwise their absence later would prove
    // nothing.
    ASSERT_TRUE (pumpUntil ([&] { return left.ioLinkButton.isVisible() && right.balanceButton.isVisible(); }, 3000));

    auto& settings = rig.session().getUserSettings();
    // The settings file outlives the test: leave no server selected behind.
    struct NoServerAfterwards
    {
        rkw::UserSettings& s;
        ~NoServerAfterwards() { s.setServerList (juce::Array<juce::var>()); }
    } restore { settings };
    // The var made from this pointer takes a counted reference, so the object is released with the
    // list and needs no delete.
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("name", "Dunmarrow Studio B");
    settings.setServerList (juce::Array<juce::var> { juce::var (entry) });
    settings.setValue ("server", 0);
    ASSERT_TRUE (settings.isStudioServer());
    EXPECT_TRUE (pumpUntil ([&] {
        return ! left.ioLinkButton.isVisible() && ! left.balanceButton.isVisible() && ! right.ioLinkButton.isVisible()
               && ! right.balanceButton.isVisible();
    }, 3000));
}

TEST_F (GainStripTest, TheMeterTimerRunsOnlyWhileTheStripShowsAndAShownStripIsUpToDateAtOnce)
{
    struct Parent : juce::Component
    {
    } parent;
    parent.setSize (300, 433);
    StereoMeterGainComp strip (1, rig.session(), false);
    parent.addAndMakeVisible (strip);
    strip.setBounds (16, 38, 139, 395);
    const auto running = [&] { return strip.isTimerRunning (MeterGainComp::meterTimer); };
    EXPECT_FALSE (running()) << "in no window";

    // Made analog while hidden: the faders are disabled as the strip appears,
    // before any tick of its timer.
    rig.position (1).setProperty (RackModel::analog, true, nullptr);
    {
        rkw::test::OnScreen shown (parent);
        EXPECT_TRUE (running());
        EXPECT_FALSE (strip.leftFader.isEnabled()) << "the strip showed what it last saw while hidden";
        // Hiding the parent leaves the strip's own visible flag set, so the second entry checks
        // that the strip notices its ancestors as well.
        const struct
        {
            const char* what;
            juce::Component& hidden;
        } hiders[] = { { "the strip", strip }, { "its parent", parent } };
        for (const auto& h : hiders)
        {
            h.hidden.setVisible (false);
            EXPECT_FALSE (running()) << h.what << " hidden";
            h.hidden.setVisible (true);
            EXPECT_TRUE (running()) << h.what << " shown again";
        }
        // As when its tab is switched away or its editor goes.
        parent.removeChildComponent (&strip);
        EXPECT_FALSE (running()) << "taken out of the window";
    }
}

// JUCE calls ValueTree listeners on the thread that writes. If the strip's listener waited for the
// message thread there, the write could not finish while that thread is blocked in wait_for.
TEST_F (GainStripTest, ARackWriteFromAWorkerWhileTheMessageThreadIsBusyCompletes)
{
    StereoMeterGainComp strip (0, rig.session(), false);
    auto p = rig.position (0);
    // The lambda copies the ValueTree handle, which refers to the same shared node, so the write
    // lands in the live rack.
    auto writer = std::async (std::launch::async, [p]() mutable { p.setProperty (RackModel::gainLeft, 7.0, nullptr); });
    // The message thread stays busy here, dispatching nothing, until the write is done.
    ASSERT_EQ (writer.wait_for (std::chrono::seconds (5)), std::future_status::ready)
        << "the worker waited for the message thread";
    EXPECT_TRUE (pumpUntil ([&] { return strip.leftFader.getValue() == 7.0; }, 3000))
        << "the posted refresh reached the strip";
}

TEST_F (GainStripTest, ADoubleClickReturnsAFaderToZeroAndWritesIt)
{
    StereoMeterGainComp strip (0, rig.session(), false);
    strip.setSize (139, 395);
    rig.position (0).setProperty (RackModel::gainLeft, 5.0, nullptr);
    // The fader follows a write from the message thread at once, unlike one from a worker, which
    // is posted.
    ASSERT_DOUBLE_EQ (strip.leftFader.getValue(), 5.0);
    const auto centre = strip.leftFader.getLocalBounds().getCentre().toFloat();
    // A click count of 2 makes this a double click, and the event component tells the strip which
    // fader was hit.
    const juce::MouseEvent second (juce::Desktop::getInstance().getMainMouseSource(), centre, {}, 1.0f, 0.0f, 0.0f,
                                   0.0f, 0.0f, &strip.leftFader, &strip.leftFader, juce::Time::getCurrentTime(), centre,
                                   juce::Time::getCurrentTime(), 2, false);
    strip.mouseDown (second);
    EXPECT_TRUE (pumpUntil ([&] { return (double) rig.position (0)[RackModel::gainLeft] == 0.0; }, 3000));
}

