/*
 * Tests the title strips for one unit and for a linked pair: presets, stored settings, status
 * display, panels and the gain strips they contain. User choices go through the strip's widgets
 * into the rack tree or out as messages, and the tests read either the tree or the simulator's
 * records. Linked knobs notify each other asynchronously, so those tests pump several rounds of
 * messages before they look at the outcome. Records are cleared once start-up traffic has passed,
 * as a new strip sends on its own account too. The last test renders three strips as pictures.
 */
#include "ChainRig.h"
#include "DualTitleComp.h"
#include "EquipmentPanels.h"
#include "ReverbPanels.h"
#include "MyLookAndFeel.h"
#include "OnScreen.h"
#include "PanelFactory.h"
#include "SingleTitleComp.h"
#include "StereoMeterGainComp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>

using rkw::RackModel;
using rkw::test::ChainRig;
using rkw::test::pumpFor;
using rkw::test::pumpUntil;

namespace
{
// A unit whose one linked knob stops on the first detent at or above any
// value it is given: detents every 0.01, shifted by offsetThousandths / 1000.
// Two such units with interleaved detents, linked, push each other upwards on
// every exchange until the end of the range.
template <int offsetThousandths>
class DetentTestPanel : public EquipComp
{
public:
    DetentTestPanel (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList&)
        : EquipComp (s, std::move (e), rkw::test::kit::background)
    {
        // The first two functions map linearly between 0..1 and the range; the third snaps a value
        // to a detent.
        juce::NormalisableRange<double> range (
            0.0, 1.0, [] (double lo, double hi, double x) { return lo + x * (hi - lo); },
            [] (double lo, double hi, double v) { return (v - lo) / (hi - lo); },
            [] (double, double hi, double v) {
                const double shift = offsetThousandths / 1000.0;
                // Rounds up to the next detent: with a shift of 0.005, 0.41 gives (0.41 - 0.005) /
                // 0.01 = 40.5, then 41, then 0.415. Subtracting 1.0e-6 keeps a value that already
                // sits on a detent from being lifted to the next one by rounding error, and jmin
                // stops at the end of the range.
                return juce::jmin (hi, std::ceil ((v - shift) / 0.01 - 1.0e-6) * 0.01 + shift);
            });
        knob.setNormalisableRange (range);
        addAndMakeVisible (knob);
    }
    // The dual strip pairs the sliders that two panels return here, so these units get exactly one
    // pair.
    std::vector<juce::Slider*> getLinkSliders() override { return { &knob }; }
    juce::Slider knob;
};

struct StripTest : ::testing::Test
{
    static void SetUpTestSuite()
    {
        EquipmentPanels::install();
        ReverbPanels::install();
        // One unit has detents at multiples of 0.01 and the other halfway between them, so no
        // value can be a detent of both.
        const PanelFactory::Row rows[] = { { "SSL_GCOMP", &PanelFactory::make<DetentTestPanel<0>> },
                                           { "SM_C2", &PanelFactory::make<DetentTestPanel<5>> } };
        PanelFactory::install (std::begin (rows), std::end (rows));
    }

    ChainRig rig;
    std::shared_ptr<rkw::Equip> unit (int id) { return rig.sim.unit (id); }

    // A unit of its own: the simulator's status records would overwrite the session's.
    static std::shared_ptr<rkw::Equip> detachedUnit()
    {
        ClientAudio::equip_info info;
        info.set_equip_id (ChainRig::ua1176);
        info.set_model ("UA_1176");
        info.set_short_name ("UA_1176_2");
        return std::make_shared<rkw::Equip> (info, false);
    }
    // The caller has to lay out the rack first, because the strip works on the position given by
    // slot. The size is the one the expected bounds in the tests are based on.
    std::unique_ptr<SingleTitleComp> single (int id, int slot = 0)
    {
        auto strip = std::make_unique<SingleTitleComp> (slot, rig.session(), unit (id), false);
        strip->setSize (1280, 433);
        return strip;
    }
    std::unique_ptr<DualTitleComp> dual (int left, int right)
    {
        auto strip = std::make_unique<DualTitleComp> (0, rig.session(), unit (left), unit (right), false);
        strip->setSize (1280, 433);
        return strip;
    }
};

struct Item
{
    int id;   // 0 for a separator
    juce::String text;
    // Lets whole item lists be compared with one expectation.
    bool operator== (const Item& o) const { return id == o.id && text == o.text; }
};

std::vector<Item> itemsOf (juce::ComboBox& box)
{
    std::vector<Item> items;
    juce::PopupMenu::MenuItemIterator it (*box.getRootMenu());
    while (it.next())
    {
        const auto& item = it.getItem();
        // Separators are reduced to id 0 and no text, so an expected list can spell them as { 0,
        // {} }.
        items.push_back ({ item.isSeparator ? 0 : item.itemID, item.isSeparator ? juce::String() : item.text });
    }
    return items;
}

void addFactoryPreset (rkw::PresetStore& store, const juce::String& model, const juce::String& name)
{
    // The lock covers both the lookup and the change to the tree. The factory list must have been
    // loaded before this is called, which the test makes sure of by waiting for it.
    const juce::ScopedLock sl (store.getLock());
    auto* preset = rkw::PresetStore::getEquipElement (store.factoryEquipment, model)->createNewChildElement ("Preset");
    preset->setAttribute ("name", name);
}
}

//==============================================================================
// Title strips

struct TitleStripTest : StripTest
{
    void SetUp() override { rig.setRack ({ { ChainRig::ua1176, ChainRig::ua1176 } }); }
};

// Ids are a base of 1000 or 2000 plus the preset's place in its list, counted from 1. An unnamed
// factory preset is left out of the box but still uses up its number, so the ids keep pointing at
// the right entry: Vocal, unnamed, Drums become 1001 and 1003.
TEST_F (TitleStripTest, PresetItemsNumberFactoryFrom1001AndUserFrom2001WithASeparatorBetween)
{
    auto& store = rig.session().getPresetStore();
    // The preset lists arrive asynchronously, so both pointers are null until the store has loaded
    // them.
    ASSERT_TRUE (pumpUntil ([&] { return store.factoryEquipment != nullptr && store.userEquipment != nullptr; }, 3000));
    store.addUnitPreset ("UA_1176", "Mine", {});
    {
        // This strip lives in its own scope; the one below is built after the factory presets
        // exist and so lists them.
        auto strip = single (ChainRig::ua1176);
        EXPECT_EQ (itemsOf (strip->presetBox), (std::vector<Item> { { 2001, "Mine" } })) << "no separator without a factory item";
    }
    addFactoryPreset (store, "UA_1176", "Vocal");
    addFactoryPreset (store, "UA_1176", "");
    addFactoryPreset (store, "UA_1176", "Drums");
    auto strip = single (ChainRig::ua1176);
    EXPECT_EQ (itemsOf (strip->presetBox),
               (std::vector<Item> { { 1001, "Vocal" }, { 1003, "Drums" }, { 0, {} }, { 2001, "Mine" } }))
        << "an empty name keeps its number";
    EXPECT_EQ (strip->presetBox.getTextWhenNothingSelected(), "<Equipment Presets>");
    // Removed again because other tests here expect the user list to start empty. The strip made
    // above is still used for the factory choice that follows.
    store.deleteUnitPreset ("UA_1176", "Mine");

    // Choosing 1001 applies the first factory preset: one CONTROLS for the unit.
    rkw::test::LogLines log;
    rig.sim.sim().clearRecords();
    strip->presetBox.setSelectedId (1001, juce::sendNotificationSync);
    EXPECT_EQ (log.countContaining ("KQ-factory preset selected: Vocal"), 1);
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.sim.received (ClientAudio::msg_base::CONTROLS).empty(); }, 3000));
    EXPECT_EQ (rig.sim.received (ClientAudio::msg_base::CONTROLS).front()->controls().equip_id(), ChainRig::ua1176);
}

TEST_F (TitleStripTest, PlusSavesTheTypedNameEscapeSavesNothingAndMinusDeletesTheSelection)
{
    auto& store = rig.session().getPresetStore();
    ASSERT_TRUE (pumpUntil ([&] { return store.userEquipment != nullptr; }, 3000));
    auto strip = single (ChainRig::ua1176);
    auto& label = strip->presetNameLabel;
    // Types into the field that "+" opens and ends with the key.
    const auto type = [&] (const juce::String& name, int key) {
        // The click is delivered asynchronously, so the editor does not exist until the loop has
        // run.
        strip->plusButton.triggerClick();
        // Returns false instead of asserting, since a fatal assertion needs a void function; the
        // callers assert the result.
        if (! pumpUntil ([&] { return label.getCurrentTextEditor() != nullptr; }, 3000))
            return false;
        EXPECT_TRUE (label.isVisible());
        // The name field is laid exactly over the preset box while it is open.
        EXPECT_EQ (label.getBounds(), strip->presetBox.getBounds());
        // Typed without a change message: off screen the field never has the
        // keyboard focus, and a change without focus counts as leaving the field.
        label.getCurrentTextEditor()->setText (name, false);
        label.getCurrentTextEditor()->keyPressed (juce::KeyPress (key));
        return pumpUntil ([&] { return ! label.isVisible(); }, 3000);
    };

    ASSERT_TRUE (type ("Crush", juce::KeyPress::returnKey));
    EXPECT_EQ (itemsOf (strip->presetBox), (std::vector<Item> { { 2001, "Crush" } }));
    // The field is emptied after saving, so the next "+" does not begin with the previous name.
    EXPECT_EQ (label.getText(), "");

    ASSERT_TRUE (type ("Discarded", juce::KeyPress::escapeKey));
    EXPECT_EQ (itemsOf (strip->presetBox), (std::vector<Item> { { 2001, "Crush" } }));

    strip->minusButton.triggerClick();   // nothing selected: nothing deleted
    // Gives a deletion that should not happen 50 ms to show itself before the list is counted.
    pumpUntil ([] { return false; }, 50);
    EXPECT_EQ (itemsOf (strip->presetBox).size(), 1u);

    rkw::test::LogLines log;
    strip->presetBox.setSelectedId (2001, juce::sendNotificationSync);
    EXPECT_EQ (log.countContaining ("KQ-user preset selected: Crush"), 1);
    EXPECT_EQ (strip->presetBox.getText(), "Crush");
    // With Crush selected the same button deletes it, which also leaves no user preset behind.
    strip->minusButton.triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return itemsOf (strip->presetBox).empty(); }, 3000));
}

// Both boxes write their choice into the rack position synchronously. For mid/side the test also
// waits for an audio link that carries it, where id 2 arrives as true.
TEST_F (TitleStripTest, MidSideIsWrittenAndSentAtOnceLinkIsOnlyWritten)
{
    auto strip = single (ChainRig::ua1176);
    // The stored settings' own notifications and their sends have reached
    // the simulator before its records are cleared.
    rkw::test::pumpGenerations (4);
    // Pumping runs the local notifications; flushing then waits for the simulator's side, so that
    // clearing does not come before a record still on its way.
    ASSERT_TRUE (rig.sim.flush());
    rig.sim.sim().clearRecords();
    strip->linkBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ ((int) rig.position (0)[RackModel::link], 3);
    strip->midSideBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ ((int) rig.position (0)[RackModel::midSide], 2);
    // On a loaded machine a start-up send may still arrive after the marker;
    // the choice's own is the last.
    EXPECT_TRUE (pumpUntil ([&] {
        const auto links = rig.audioLinks (0);
        return ! links.empty() && links.back().envelope->set_audio_link().mid_side();
    }, 3000));
}

// The label divides the time bank by 60 (3030 gives 50.50 min), except that 500000 shows a text in
// place of minutes. The bar is preview / 45000, held at 1, and is hidden when preview is 0. Each
// row has a different label text, so waiting for it proves that the strip has ticked since this
// row's values were stored.
TEST_F (TitleStripTest, TimeBankAndPreviewFollowTheUnit)
{
    struct Case
    {
        int timeBank;
        juce::String text;
        int preview;
        bool barShown;
        double progress;
    };
    const Case cases[] = {
        { 3030, "Time Bank: 50.50 min", 22500, true, 0.5 },
        { 500000, "Time Bank: Ravelle", 0, false, 0.0 },
        { 0, "Time Bank: 0.00 min", 45000, true, 1.0 },
        // Past the end the bar stays full; beyond 0..1 it would draw an empty busy bar.
        { 60, "Time Bank: 1.00 min", 45001, true, 1.0 },
        { 120, "Time Bank: 2.00 min", 2000000000, true, 1.0 },
        { 180, "Time Bank: 3.00 min", 1, true, 1.0 / 45000 },
    };
    auto detached = detachedUnit();
    SingleTitleComp strip (0, rig.session(), detached, false);
    strip.setSize (1280, 433);
    // The status timer runs while the strip shows, so it has to be in a window to pick up the
    // stored values.
    rkw::test::OnScreen shown (strip);
    for (const auto& c : cases)
    {
        detached->timeBank.store (c.timeBank);
        // Both stores happen on the message thread between ticks, so a tick cannot see the new
        // time bank with the old preview.
        detached->preview.store (c.preview);
        EXPECT_TRUE (pumpUntil ([&] { return strip.timeBankLabel.getText() == c.text; }, 3000)) << c.text;
        EXPECT_TRUE (pumpUntil ([&] { return strip.previewBar.isVisible() == c.barShown; }, 3000));
        // One part in 45000 is about 0.0000222, so the tolerance is tight enough to tell the last
        // row from zero.
        EXPECT_NEAR (strip.getPreviewProgress(), c.progress, 1.0e-9);
    }
}

TEST_F (TitleStripTest, TheStatusTimerRunsOnlyWhileTheStripShowsAndShowsTheTimeBankAtOnce)
{
    auto detached = detachedUnit();
    SingleTitleComp strip (0, rig.session(), detached, false);
    struct Parent : juce::Component
    {
    } parent;
    parent.setSize (1280, 433);
    parent.addAndMakeVisible (strip);
    strip.setBounds (parent.getLocalBounds());
    const auto running = [&] { return strip.isTimerRunning (TitleComp::statusTimer); };
    EXPECT_FALSE (running()) << "in no window";
    // Stored while the timer is stopped; the label can then only be right after showing if the
    // strip refreshes as it appears.
    detached->timeBank.store (3030);
    rkw::test::OnScreen shown (parent);
    EXPECT_TRUE (running());
    // Read without pumping in between, so no timer callback can have supplied this text.
    EXPECT_EQ (strip.timeBankLabel.getText(), "Time Bank: 50.50 min") << "the time bank waited for a tick";
    strip.setVisible (false);
    EXPECT_FALSE (running());
    strip.setVisible (true);
    EXPECT_TRUE (running());
    parent.removeChildComponent (&strip);
    EXPECT_FALSE (running()) << "taken out of the window";
}

// A strip in slot 0 holds two gain strips: the left one edits position 0, the unit's input, and
// the right one position 1, its output.
TEST_F (TitleStripTest, ASingleStripShowsTheUnitAndItsStereoChoices)
{
    auto strip = single (ChainRig::ua1176);
    rkw::test::OnScreen shown (*strip);
    EXPECT_EQ (strip->titleLabel.getText(), "FET Limiting Amplifier (#2)");
    EXPECT_EQ (strip->converterLabel.getText(), "Rack Converter A");
    EXPECT_TRUE (strip->midSideBox.isVisible());
    EXPECT_FALSE (strip->linkBox.isVisible()) << "UA_1176 has no left/right pairs of its own";
    EXPECT_TRUE (strip->getLeftGain()->isStereo());
    // Both gain strips are 139 wide and 395 high and start 38 below the top, the left one at 16
    // and the right one at 1124.
    EXPECT_EQ (strip->getLeftGain()->getBounds(), juce::Rectangle<int> (16, 38, 139, 395));
    EXPECT_EQ (strip->getRightGain()->getBounds(), juce::Rectangle<int> (1124, 38, 139, 395));
    EXPECT_EQ (strip->getRightGain()->getPosition(), 1);
    auto& in = *strip->getLeftGain();
    auto& out = *strip->getRightGain();
    // Button visibility is settled by the gain strips' own refresh, hence the wait instead of a
    // direct check.
    EXPECT_TRUE (pumpUntil ([&] {
        return in.ioLinkButton.isVisible() && ! in.balanceButton.isVisible() && out.balanceButton.isVisible()
               && ! out.ioLinkButton.isVisible();
    }, 3000)) << "I/O Link on the left half of the editor, Balance on the right";
    auto* panel = strip->getCurrentPanel();
    ASSERT_NE (panel, nullptr);
    // The panel is centred on the 1280 pixel strip, whatever its own width is.
    EXPECT_EQ (panel->getBounds().getCentre().x, 640);
}

// With a single channel there is nothing to encode as mid and side, so the box stays hidden and
// both gain strips are the mono kind.
TEST_F (TitleStripTest, AOneChannelUnitGetsMonoStripsAndNoMidSide)
{
    rig.setRack ({ { ChainRig::mono, rkw::Equip::noEquipment } });
    auto strip = single (ChainRig::mono);
    EXPECT_FALSE (strip->getLeftGain()->isStereo());
    EXPECT_FALSE (strip->getRightGain()->isStereo());
    EXPECT_FALSE (strip->midSideBox.isVisible());
}

// For slot 1 the left gain strip edits position 0 and the right one position 2, one before and one
// after the slot. An ordinary strip in slot 0 gets positions 0 and 1 instead.
TEST_F (TitleStripTest, AChainUnitHasNoMixAndItsGainStripsSpanTheChain)
{
    rig.setRack ({ { ChainRig::chainUnit, ChainRig::chainUnit }, { ChainRig::ua1176, ChainRig::ua1176 } });
    SingleTitleComp strip (1, rig.session(), unit (ChainRig::chainUnit), true);
    EXPECT_FALSE (strip.mixSlider.isVisible());
    EXPECT_EQ (strip.getLeftGain()->getPosition(), 0);
    EXPECT_EQ (strip.getRightGain()->getPosition(), 2);
    EXPECT_FALSE (strip.midSideBox.isVisible());
}

// Without a panel the strip shows the unit's long name with a notice and hides the controls that
// need one. Saving, loading, metering, removal and the preset buttons then have to run through
// without sending any controls.
TEST_F (TitleStripTest, AUnitWithoutAPanelShowsAPlaceholderAndEveryPanelOperationDoesNothing)
{
    rig.setRack ({ { ChainRig::noPanel, ChainRig::noPanel } });
    auto strip = single (ChainRig::noPanel);
    EXPECT_EQ (strip->getCurrentPanel(), nullptr);
    EXPECT_TRUE (strip->showsPlaceholder());
    EXPECT_EQ (strip->placeholderLabel.getText(), "Tube Leveling Amplifier\npanel unavailable");
    EXPECT_FALSE (strip->presetBox.isVisible());
    EXPECT_FALSE (strip->plusButton.isVisible());
    EXPECT_FALSE (strip->linkBox.isVisible());

    juce::XmlElement preset ("Preset");
    strip->saveState (preset);
    // Saving adds no element, so a preset does not end up with an empty entry for this unit.
    EXPECT_EQ (preset.getNumChildElements(), 0);
    juce::XmlElement saved ("Single");
    strip->loadState (&saved);
    strip->loadState (nullptr);
    strip->updateMeters();
    strip->aboutToBeRemoved();
    strip->plusButton.triggerClick();
    strip->minusButton.triggerClick();
    // The two clicks are asynchronous; this gives them time to run before the check that nothing
    // was sent.
    pumpFor (50);
    EXPECT_TRUE (rig.sim.received (ClientAudio::msg_base::CONTROLS).empty());

    // The placeholder follows the side in front. The left unit has no panel, so it shows at first
    // and goes when the right side is chosen. Pairs need a panel on both sides, so there are none.
    DualTitleComp dualStrip (0, rig.session(), unit (ChainRig::noPanel), unit (ChainRig::ua1176), false);
    EXPECT_TRUE (dualStrip.showsPlaceholder());
    EXPECT_TRUE (dualStrip.getSliderPairs().empty());
    dualStrip.rightButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (dualStrip.showsPlaceholder()) << "the right unit's panel stands";
    EXPECT_EQ (dualStrip.getCurrentPanel(), dualStrip.getRightPanel());
}

// The links are limited in rate while the drag goes on, yet the final value must not be lost: the
// test checks the gaps between sends, that some go out during the drag, and how soon the last one
// follows.
TEST_F (TitleStripTest, MixDragSendsAtMostOneAudioLinkPer100msAndTheLastValueWithin100ms)
{
    auto strip = single (ChainRig::ua1176);
    pumpFor (150);   // the stored settings' own notifications and their sends
    rig.sim.sim().clearRecords();

    // A drag: a new value every 10 ms for 400 ms.
    struct Drag : juce::Timer
    {
        juce::Slider& slider;
        int step = 0;
        std::chrono::steady_clock::time_point lastMove;
        explicit Drag (juce::Slider& s) : slider (s) { startTimer (10); }
        void timerCallback() override
        {
            slider.setValue (0.30 + 0.01 * step, juce::sendNotificationSync);
            lastMove = std::chrono::steady_clock::now();
            // Steps 0 to 40 make 41 values, from 0.30 to 0.70, after which the timer stops itself.
            if (++step > 40)
                stopTimer();
        }
    } drag (strip->mixSlider);
    const float finalMix = 0.70f;
    // Waits for the end of the drag as well as the value, because lastMove is not final before
    // that. The mix travels as the plain fraction, not in decibels.
    ASSERT_TRUE (pumpUntil ([&] {
        const auto links = rig.audioLinks (0);
        return drag.step > 40 && ! links.empty() && std::abs (links.back().envelope->set_audio_link().mix() - finalMix) < 1.0e-4f;
    }, 5000));

    // The input gain strip re-sends the same position in the same tick after
    // each rack change; links less than 30 ms apart belong to one send.
    const auto links = rig.audioLinks (0);
    std::vector<std::chrono::steady_clock::time_point> sends;
    // Compares with the first link of the current group. A link 5 ms after it joins the group,
    // while one 100 ms later starts a new send.
    for (auto& l : links)
        if (sends.empty() || l.time - sends.back() > std::chrono::milliseconds (30))
            sends.push_back (l.time);
    using Ms = std::chrono::duration<double, std::milli>;
    // Allows 80 ms where the nominal spacing is 100, since timers and arrival times vary a little.
    for (size_t i = 1; i < sends.size(); ++i)
        EXPECT_GE (Ms (sends[i] - sends[i - 1]).count(), 80.0) << "send " << i << " came too soon after the previous one";
    EXPECT_GE (sends.size(), 3u) << "a 400 ms drag sends as it goes";
    // The nominal 100 ms plus 150 ms of slack for a busy machine.
    const double lastDelay = Ms (links.back().time - drag.lastMove).count();
    EXPECT_LE (lastDelay, 100.0 + 150.0) << "the final value goes out about 100 ms after the last move";
}

//==============================================================================
// Dual strips

struct DualStripTest : StripTest
{
    // Two units of the same model with different instances, so the panels match control for
    // control.
    void SetUp() override { rig.setRack ({ { ChainRig::ua1176, ChainRig::ua1176b } }); }

    // Chooses a link mode the way the user does.
    static void chooseLink (DualTitleComp& strip, int mode)
    {
        // The synchronous notification makes the strip handle the mode before this returns, as if
        // the user had picked it.
        strip.linkBox.setSelectedId (mode, juce::sendNotificationSync);
    }
};

TEST_F (DualStripTest, BuildsBothPanelsWithTheLeftInFrontAndPairsTheirControls)
{
    auto strip = dual (ChainRig::ua1176, ChainRig::ua1176b);
    ASSERT_NE (strip->getLeftPanel(), nullptr);
    ASSERT_NE (strip->getRightPanel(), nullptr);
    EXPECT_EQ (strip->getCurrentPanel(), strip->getLeftPanel());
    EXPECT_TRUE (strip->leftButton.getToggleState());
    EXPECT_EQ (strip->getSliderPairs().size(), 4u);
    EXPECT_EQ (strip->getButtonPairs().size(), 8u);
    // A dual strip stands for both units, so the "(#2)" of the left unit's long name is dropped
    // from the title.
    EXPECT_EQ (strip->titleLabel.getText(), "FET Limiting Amplifier") << "the unit number is cut";
    EXPECT_TRUE (strip->linkBox.isVisible());
    EXPECT_EQ (strip->leftButton.getBounds(), juce::Rectangle<int> (357, 399, 45, 25));
    // The two panels cover the same area, so which one is seen depends on their order among the
    // strip's children.
    EXPECT_EQ (strip->getLeftPanel()->getBounds(), strip->getRightPanel()->getBounds());

    strip->rightButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (strip->leftButton.getToggleState());
    EXPECT_EQ (strip->getCurrentPanel(), strip->getRightPanel());
    // JUCE draws children in order, so the higher index is the panel in front.
    EXPECT_GT (strip->getIndexOfChildComponent (strip->getRightPanel()),
               strip->getIndexOfChildComponent (strip->getLeftPanel()));
}

TEST_F (DualStripTest, ThePresetControlsActOnTheUnitInFront)
{
    auto& store = rig.session().getPresetStore();
    ASSERT_TRUE (pumpUntil ([&] { return store.userEquipment != nullptr; }, 3000));
    auto strip = dual (ChainRig::ua1176, ChainRig::ua1176b);
    // With linking on, setting one knob would move the other and the two units could not hold 0.1
    // and 0.9 at once.
    strip->linkBox.setSelectedId (EquipComp::linkNone, juce::sendNotificationSync);
    strip->getSliderPairs()[0].a->setValue (0.1, juce::sendNotificationSync);
    strip->getSliderPairs()[0].b->setValue (0.9, juce::sendNotificationSync);
    // Clears the selection silently, so that no preset is applied on the way.
    strip->presetBox.setSelectedId (0, juce::dontSendNotification);

    strip->rightButton.setToggleState (true, juce::sendNotificationSync);
    auto& label = strip->presetNameLabel;
    strip->plusButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return label.getCurrentTextEditor() != nullptr; }, 3000));
    label.getCurrentTextEditor()->setText ("Right side", false);
    label.getCurrentTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([&] { return ! label.isVisible(); }, 3000));

    // Held to the end of the test, as the elements found below belong to the store. JUCE's
    // CriticalSection is re-entrant, so the deletion at the end can lock again on this thread.
    const juce::ScopedLock sl (store.getLock());
    auto* saved = rkw::PresetStore::findEquipPreset (store.userEquipment, "UA_1176", "Right side");
    ASSERT_NE (saved, nullptr);
    auto* input = saved->getChildByAttribute ("id", "0");
    ASSERT_NE (input, nullptr);
    // The value tells the sides apart: 0.9 belongs to the right unit, 0.1 would mean the left one
    // had been saved.
    EXPECT_NEAR (input->getDoubleAttribute ("value"), 0.9, 1.0e-6) << "the right unit's Input";
    // Comes last because the saved element must not be read once its preset is deleted.
    store.deleteUnitPreset ("UA_1176", "Right side");
}

// The distance between the knobs is taken when relative mode is chosen and kept from then on. With
// left 0.3 and right 0.5 it is 0.2, so moving left to 0.4 takes right to 0.6, and moving right to
// 0.2 takes left to 0.
TEST_F (DualStripTest, RelativeLinkKeepsTheDeltaAndPullsBackAtTheRangeEnd)
{
    auto strip = dual (ChainRig::ua1176, ChainRig::ua1176b);
    // The starting values are set unlinked, otherwise the second one would shift the first.
    chooseLink (*strip, EquipComp::linkNone);
    auto& left = *strip->getSliderPairs()[0].a;
    auto& right = *strip->getSliderPairs()[0].b;
    left.setValue (0.3, juce::sendNotificationSync);
    right.setValue (0.5, juce::sendNotificationSync);
    chooseLink (*strip, EquipComp::linkRelative);
    EXPECT_EQ ((int) rig.position (0)[RackModel::link], 3);

    left.setValue (0.4, juce::sendNotificationSync);
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (right.getValue() - 0.6) < 1.0e-6; }, 3000)) << right.getValue();
    // Lets echoes die out before checking that the knob the user moved has stayed where it was
    // put.
    rkw::test::pumpGenerations (4);
    EXPECT_NEAR (left.getValue(), 0.4, 1.0e-6);

    right.setValue (0.2, juce::sendNotificationSync);
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (left.getValue() - 0.0) < 1.0e-6; }, 3000)) << left.getValue();
    rkw::test::pumpGenerations (4);
    EXPECT_NEAR (right.getValue(), 0.2, 1.0e-6);

    // The right knob cannot go below 0 - its delta 0.2 pulls the left one back to 0.
    chooseLink (*strip, EquipComp::linkNone);
    left.setValue (0.5, juce::sendNotificationSync);
    right.setValue (0.3, juce::sendNotificationSync);
    chooseLink (*strip, EquipComp::linkRelative);   // right is 0.2 below left
    // Right would have to go to 0.1 - 0.2 = -0.1 but stops at 0, so left returns to 0 + 0.2 = 0.2.
    left.setValue (0.1, juce::sendNotificationSync);
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (left.getValue() - 0.2) < 1.0e-6; }, 3000))
        << "pulled back to where its partner stopped: " << left.getValue();
    EXPECT_NEAR (right.getValue(), 0.0, 1.0e-6);
}

TEST_F (DualStripTest, AbsoluteLinkSwitchesThePairedButton)
{
    auto strip = dual (ChainRig::ua1176, ChainRig::ua1176b);
    chooseLink (*strip, EquipComp::linkAbsolute);
    const auto& pair = strip->getButtonPairs()[1];
    // Checked without pumping, so the paired button has to switch within this call.
    pair.a->setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (pair.b->getToggleState());
}

TEST_F (DualStripTest, TwoModelsWithDifferentDetentsSettleAfterOneEcho)
{
    rig.setRack ({ { ChainRig::offsetDetents, ChainRig::steppedUnit } });
    auto strip = dual (ChainRig::offsetDetents, ChainRig::steppedUnit);
    ASSERT_EQ (strip->getSliderPairs().size(), 1u);
    auto& left = *strip->getSliderPairs()[0].a;
    auto& right = *strip->getSliderPairs()[0].b;
    chooseLink (*strip, EquipComp::linkNone);
    rkw::test::pumpGenerations (6);
    // Both starting values lie on detents of their own knob, so neither is altered as it is set.
    left.setValue (0.205, juce::sendNotificationSync);
    right.setValue (0.21, juce::sendNotificationSync);
    chooseLink (*strip, EquipComp::linkAbsolute);
    rkw::test::pumpGenerations (6);

    struct Count : juce::Slider::Listener
    {
        int n = 0;
        void sliderValueChanged (juce::Slider*) override { ++n; }
    } leftChanges, rightChanges;
    // Added after the set-up has settled, so the counts cover the one move below.
    left.addListener (&leftChanges);
    right.addListener (&rightChanges);

    // An unchecked climb gains 0.005 per exchange, about 117 of them from 0.415 to 1, which the
    // 150 rounds below would cover.
    left.setValue (0.405, juce::sendNotificationSync);
    // Enough rounds for the pair to climb to the end of the range if nothing stopped it.
    rkw::test::pumpGenerations (150);
    EXPECT_NEAR (right.getValue(), 0.41, 1.0e-9) << "the partner took its detent above 0.405";
    EXPECT_NEAR (left.getValue(), 0.415, 1.0e-9) << "and its value came back once";
    EXPECT_EQ (leftChanges.n, 2) << "the move and one echo";
    EXPECT_EQ (rightChanges.n, 1);
    left.removeListener (&leftChanges);
    right.removeListener (&rightChanges);
}

// A drag step that arrives while the moved knob's echo is still on its way is
// a move of its own: the partner follows it instead of the pair staying apart.
TEST_F (DualStripTest, ADragStepWhileAnEchoIsPendingStillMovesThePartner)
{
    rig.setRack ({ { ChainRig::offsetDetents, ChainRig::steppedUnit } });
    auto strip = dual (ChainRig::offsetDetents, ChainRig::steppedUnit);
    ASSERT_EQ (strip->getSliderPairs().size(), 1u);
    auto& left = *strip->getSliderPairs()[0].a;
    auto& right = *strip->getSliderPairs()[0].b;
    chooseLink (*strip, EquipComp::linkNone);
    rkw::test::pumpGenerations (6);
    left.setValue (0.205, juce::sendNotificationSync);
    right.setValue (0.21, juce::sendNotificationSync);
    chooseLink (*strip, EquipComp::linkAbsolute);
    rkw::test::pumpGenerations (6);

    left.setValue (0.405, juce::sendNotificationSync);
    // The partner's notification arrives: it took its detent and sends 0.415
    // back, whose own notification is still queued when the drag goes on.
    EXPECT_NEAR (right.getValue(), 0.41, 1.0e-9);
    // Called by hand to deliver the partner's notification at this exact moment, which puts the
    // echo to the left knob in flight before the next drag step.
    strip->sliderValueChanged (&right);
    EXPECT_NEAR (left.getValue(), 0.415, 1.0e-9);
    // A value other than the pending echo's 0.415, so it has to count as a new move: right goes to
    // 0.61 and comes back as 0.615.
    left.setValue (0.605, juce::sendNotificationSync);
    rkw::test::pumpGenerations (150);
    EXPECT_NEAR (right.getValue(), 0.61, 1.0e-9) << "the partner followed the drag";
    EXPECT_NEAR (left.getValue(), 0.615, 1.0e-9) << "and its value came back once";
}

// Saves a strip with settings that differ from the defaults, then loads the element into a second
// strip on a new rack, so the restored values can only come from the element.
TEST_F (DualStripTest, StateRoundTripsWithItsSettingsAndBothUnits)
{
    auto strip = dual (ChainRig::ua1176, ChainRig::ua1176b);
    strip->mixSlider.setValue (0.75, juce::sendNotificationSync);
    strip->linkBox.setSelectedId (3, juce::sendNotificationSync);
    strip->midSideBox.setSelectedId (2, juce::sendNotificationSync);

    juce::XmlElement preset ("Preset");
    strip->saveState (preset);
    auto* saved = preset.getChildByName ("Dual");
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("mix"), "0.75");
    EXPECT_EQ (saved->getStringAttribute ("link"), "3");
    EXPECT_EQ (saved->getStringAttribute ("mid_side"), "2");
    // The children stand in the order left, right; their ids let the test tell the two sides
    // apart.
    ASSERT_EQ (saved->getNumChildElements(), 2);
    EXPECT_EQ (saved->getChildElement (0)->getTagName(), "Single");
    EXPECT_EQ (saved->getChildElement (0)->getIntAttribute ("id"), ChainRig::ua1176);
    EXPECT_EQ (saved->getChildElement (1)->getIntAttribute ("id"), ChainRig::ua1176b);
    EXPECT_EQ (saved->getChildElement (1)->getChildByName ("PARAM")->getTagName(), "PARAM");

    // Replaces the position with a new one, as the old one still holds the saved mix, link and
    // mid/side.
    rig.setRack ({ { ChainRig::ua1176, ChainRig::ua1176b } });
    auto restored = dual (ChainRig::ua1176, ChainRig::ua1176b);
    pumpFor (50);
    // Start-up messages go first, so the controls counted below are those that loading sends.
    rig.sim.sim().clearRecords();
    restored->loadState (saved);
    // Widgets and rack tree are checked together, since loading has to bring both into line.
    EXPECT_TRUE (pumpUntil ([&] {
        auto p = rig.position (0);
        return restored->linkBox.getSelectedId() == 3 && restored->midSideBox.getSelectedId() == 2
               && (int) p[RackModel::link] == 3 && (int) p[RackModel::midSide] == 2
               && std::abs ((double) p[RackModel::mix] - 0.75) < 1.0e-9;
    }, 3000));
    EXPECT_EQ (restored->getLinkMode(), 3);
    ASSERT_TRUE (pumpUntil ([&] { return rig.sim.received (ClientAudio::msg_base::CONTROLS).size() >= 2; }, 3000));
    // A set, because a unit may send controls more than once; what matters is that both appear and
    // no other.
    std::set<int> units;
    for (auto& m : rig.sim.received (ClientAudio::msg_base::CONTROLS))
        units.insert (m->controls().equip_id());
    EXPECT_EQ (units, (std::set<int> { ChainRig::ua1176, ChainRig::ua1176b }));
}

// Link accepts 1 to 3 and falls back to 2; mid/side accepts 1 or 2 and falls back to 1. Text
// without digits, such as "abc", is treated like any value outside the list. The last row is valid
// and shows that good values are kept.
TEST_F (DualStripTest, StoredSettingsOutsideTheirListsFallBackToTheDefaults)
{
    struct Case
    {
        const char* link;
        const char* midSide;
        int expectLink, expectMidSide;
    };
    const Case cases[] = { { "7", "0", 2, 1 }, { "0", "3", 2, 1 }, { "abc", "-1", 2, 1 }, { "1", "2", 1, 2 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.link) + "/" + c.midSide);
        rig.setRack ({ { ChainRig::ua1176, ChainRig::ua1176b } });
        // The rack starts with link 3, so ending at 2 shows that a bad stored value gives the
        // default and not whatever was set before.
        rig.position (0).setProperty (RackModel::link, 3, nullptr);
        auto strip = dual (ChainRig::ua1176, ChainRig::ua1176b);
        pumpFor (30);
        juce::XmlElement saved ("Dual");
        saved.setAttribute ("mix", "0.5");
        saved.setAttribute ("link", c.link);
        saved.setAttribute ("mid_side", c.midSide);
        // Two unit elements are needed here: with fewer, the settings are not loaded at all and
        // the fallback would go untested.
        saved.createNewChildElement ("Single");
        saved.createNewChildElement ("Single");
        strip->loadState (&saved);
        EXPECT_TRUE (pumpUntil ([&] {
            auto p = rig.position (0);
            return (int) p[RackModel::link] == c.expectLink && (int) p[RackModel::midSide] == c.expectMidSide;
        }, 3000)) << (int) rig.position (0)[RackModel::link] << " " << (int) rig.position (0)[RackModel::midSide];
        EXPECT_EQ (strip->linkBox.getSelectedId(), c.expectLink);
        EXPECT_EQ (strip->midSideBox.getSelectedId(), c.expectMidSide);
    }
}

// An element without both units counts as incomplete. Its link value of 3 is ignored, leaving the
// box at 2, but both units still send their current controls.
TEST_F (DualStripTest, AnElementWithOneChildLoadsNoSettingsAndResendsBothUnits)
{
    auto strip = dual (ChainRig::ua1176, ChainRig::ua1176b);
    pumpFor (30);
    rig.sim.sim().clearRecords();
    juce::XmlElement saved ("Dual");
    saved.setAttribute ("link", "3");
    saved.createNewChildElement ("Single");
    strip->loadState (&saved);
    ASSERT_TRUE (pumpUntil ([&] { return rig.sim.received (ClientAudio::msg_base::CONTROLS).size() >= 2; }, 3000));
    EXPECT_EQ (strip->linkBox.getSelectedId(), 2);
}

//==============================================================================
// Pictures

TEST_F (TitleStripTest, PicturesOfASingleADualAndAPlaceholderStrip)
{
    MyLookAndFeel lookAndFeel;
    // Destroyed before the look-and-feel it installed, so the default does not refer to a dead
    // object.
    rkw::test::ScopedLookAndFeel installed (lookAndFeel);
    rig.position (0).setProperty (RackModel::gainLeft, -4.0, nullptr);
    rig.position (0).setProperty (RackModel::gainRight, 2.5, nullptr);

    struct Shot
    {
        const char* name;
        // A factory instead of a finished strip, so each strip is built within its own pass and no
        // two of them share slot 0 at the same time.
        std::function<std::unique_ptr<TitleComp>()> make;
    };
    const Shot shots[] = {
        { "strip-single-ua1176", [&] { return std::unique_ptr<TitleComp> (single (ChainRig::ua1176)); } },
        { "strip-dual-ua1176", [&] { return std::unique_ptr<TitleComp> (dual (ChainRig::ua1176, ChainRig::ua1176b)); } },
        { "strip-placeholder", [&] { return std::unique_ptr<TitleComp> (single (ChainRig::noPanel)); } },
    };
    for (const auto& shot : shots)
    {
        auto strip = shot.make();
        struct Back : juce::Component
        {
            // Gives the picture an opaque background behind the strip.
            void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }
        } back;
        back.setSize (1280, 433);
        back.addAndMakeVisible (*strip);
        strip->setBounds (0, 0, 1280, 433);
        rkw::test::OnScreen shown (back);
        // The label is filled when the strip refreshes its status, so text in it means that the
        // picture will show live values.
        EXPECT_TRUE (pumpUntil ([&] { return strip->timeBankLabel.getText().isNotEmpty(); }, 3000));
        // Not a check: gives the preview bar's own animation time to reach its value.
        rkw::test::pumpFor (400);
        const auto image = rkw::test::render (back);
        EXPECT_EQ (image.getWidth(), 1280);
        EXPECT_EQ (image.getHeight(), 433);
        EXPECT_FALSE (rkw::test::isBlank (image));
        rkw::test::savePicture (image, shot.name);
        back.removeChildComponent (strip.get());
    }
}
