/*
 * Drives the tab on a real session with a simulated server and compares the results as bounds,
 * rack text, menu rows, the CONFIGURE messages the simulator received and painted pixels. Most
 * tests build a rig, set a rack from text such as "14,15/17,T", then act through press,
 * handleMenuResult, actionListenerCallback or a configuration sent by the simulator. Where the
 * server takes part the order matters: pump until the expected rack shows, flush, and only then
 * read the CONFIGURE count. In the rack texts 14, 15, 17 and 19 are the rig's ua1176, ua1176b,
 * mono and chainUnit. Menu ids are a base plus that number, so unit 14 is 1014 and chain 7 is
 * 20007.
 */
#include "EquipTabRig.h"

#include "DisplayText.h"
#include "EditorPictures.h"
#include "EquipPanelComp.h"
#include "MenuItem.h"
#include "MeterPanelComp.h"
#include "MessagePump.h"
#include "OverlayDialog.h"
#include "Session.h"

#include <gtest/gtest.h>

#include <iostream>
#include <set>

namespace rkw::test
{
namespace
{
// Hands the tab a mouse-down directly, so no hit test runs: the tab gets the event even where a
// child component covers the point. The point is in the tab's own coordinates, as getBounds of a
// slot or meter gives them, and no mouse-up follows.
void press (EquipTab& tab, juce::Point<int> at, juce::ModifierKeys mods)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::MouseEvent e (source, at.toFloat(), mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &tab, &tab,
                              juce::Time::getCurrentTime(), at.toFloat(), juce::Time::getCurrentTime(), 1, false);
    tab.mouseDown (e);
}

// Turns a menu into comparable text: "--" for a separator, "[name]" for a sub-menu and "id text"
// for a row. With recurse set, the rows inside sub-menus are listed too, in the same flat array.
juce::StringArray rowsOf (const juce::PopupMenu& menu, bool recurse)
{
    juce::StringArray rows;
    for (juce::PopupMenu::MenuItemIterator it (menu, recurse); it.next();)
    {
        // The row's text is cut at the first run of four spaces, so whatever follows such a run
        // stays out of the comparison. A text without one is kept whole.
        auto& item = it.getItem();
        if (item.isSeparator)
            rows.add ("--");
        else if (item.subMenu != nullptr)
            rows.add ("[" + item.text + "]");
        else
            rows.add (juce::String (item.itemID) + " " + item.text.upToFirstOccurrenceOf ("    ", false, false));
    }
    return rows;
}
}

TEST (EquipTabView, FourUnitsLaidOutSelectedAndPainted)
{
    EquipTabRig rig;
    // The choice has to be stored before setRack, because the row built there takes its selection
    // from the editor state.
    rig.session().getEditorState().setAttribute ("selected", 0);
    rig.setRack ("14,15,16,17,T");
    auto& tab = *rig.tab;
    ASSERT_EQ (tab.getNumSlots(), 4);
    // One meter stands before each slot and one more after the last for the output, hence 4 + 1.
    ASSERT_EQ (tab.getNumMeters(), 5);

    // 154 pixels per slot from x 16, the output meter after them, "+" behind.
    for (int i = 0; i < 4; ++i)
    {
        // For i = 1 the meter starts at 170 and the slot at 190. Slot 0 ends at 36 + 128 = 164,
        // which leaves a gap of 6 pixels before that meter.
        EXPECT_EQ (tab.getMeter (i)->getBounds(), juce::Rectangle<int> (16 + 154 * i, 72, 15, 123));
        EXPECT_EQ (tab.getSlot (i)->getBounds(), juce::Rectangle<int> (36 + 154 * i, 72, 128, 123));
    }
    // The output meter takes the place a fifth slot's meter would have, 16 + 154 * 4 = 632, but is
    // 16 wide instead of 15. It ends at 648, which is where the chain area has to begin.
    EXPECT_EQ (tab.getMeter (4)->getBounds(), juce::Rectangle<int> (632, 72, 16, 123));
    EXPECT_EQ (tab.addButton.getBounds(), juce::Rectangle<int> (154 * 4 + 79, 117, 40, 30));
    EXPECT_EQ (tab.getChainArea().getX(), 648);

    EXPECT_TRUE (tab.getSlot (0)->selected);
    EXPECT_TRUE (tab.getSlot (0)->getTitleStrip()->isVisible());
    EXPECT_FALSE (tab.getSlot (2)->getTitleStrip()->isVisible());
    EXPECT_EQ (tab.getSlot (0)->nameLabel.findColour (juce::Label::textColourId), juce::Colour (0xFFAFF2AF));
    EXPECT_EQ (tab.getSlot (1)->nameLabel.findColour (juce::Label::textColourId), juce::Colour (0xFF808080));

    // A left press on the third frame selects it and stores the choice.
    press (tab, tab.getSlot (2)->getBounds().getCentre(), juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (tab.getSelectedSlot(), 2);
    EXPECT_EQ (rig.session().getEditorState().getIntAttribute ("selected"), 2);
    EXPECT_TRUE (tab.getSlot (2)->selected);
    EXPECT_FALSE (tab.getSlot (0)->selected);
    EXPECT_TRUE (tab.getSlot (2)->getTitleStrip()->isVisible());
    EXPECT_FALSE (tab.getSlot (0)->getTitleStrip()->isVisible());
    // A press in the gap between a frame and the next meter changes nothing.
    press (tab, { tab.getSlot (0)->getRight() + 2, 100 }, juce::ModifierKeys::leftButtonModifier);
    // The press landed at x 166, between the frame's end at 164 and the next meter's start at 170,
    // so the earlier choice must survive.
    EXPECT_EQ (tab.getSelectedSlot(), 2);

    // The 30 ms feed copies the session's levels into every meter, the
    // output meter included: while nothing plays they read zero, whatever a
    // meter showed before.
    for (int i = 0; i < tab.getNumMeters(); ++i)
    {
        // Levels other than zero are put in first, so that the zeros read later can only come from
        // updateMeters.
        tab.getMeter (i)->leftMeter.setLevel (0.8f);
        tab.getMeter (i)->rightMeter.setLevel (0.5f);
    }
    // The expected reading is taken from a meter set to zero rather than written as a number, so
    // the test does not depend on how a meter stores its level. The assertion after it makes sure
    // that getLevel tells the two levels apart; otherwise the loop below would prove nothing.
    MeterComp silent, loud;
    silent.setLevel (0.0f);
    loud.setLevel (0.8f);
    ASSERT_NE (silent.getLevel(), loud.getLevel());
    tab.updateMeters (2);
    for (int i = 0; i < tab.getNumMeters(); ++i)
    {
        EXPECT_EQ (tab.getMeter (i)->leftMeter.getLevel(), silent.getLevel()) << "meter " << i;
        EXPECT_EQ (tab.getMeter (i)->rightMeter.getLevel(), silent.getLevel()) << "meter " << i;
    }

    tab.getSlot (0)->getTitleStrip()->setVisible (true);
    tab.getSlot (2)->getTitleStrip()->setVisible (false);
    // Moves the selection back to the first slot, so the saved picture shows that one as selected.
    press (tab, tab.getSlot (0)->getBounds().getCentre(), juce::ModifierKeys::leftButtonModifier);
    const auto picture = savePicture (tab, "equiptab-four-units");
    EXPECT_EQ (picture.getWidth(), 1230);
    EXPECT_EQ (picture.getHeight(), 670);
}

TEST (EquipTabView, AnEmptyConnectedRackShowsOnlyThePlusButton)
{
    EquipTabRig rig;
    rig.setRack ("");
    EXPECT_EQ (rig.tab->getNumSlots(), 0);
    EXPECT_EQ (rig.tab->getNumMeters(), 0);
    // With no slots the button's x is the bare offset, 154 * 0 + 79.
    EXPECT_EQ (rig.tab->addButton.getPosition(), juce::Point<int> (79, 117));

    // Eight units fill the row: the button would start at 154 * 8 + 79 = 1311, past the tab's
    // width of 1230, so it gets empty bounds instead. With seven it still fits, at 154 * 7 + 79 =
    // 1157.
    rig.setRack ("14,14,14,14,14,14,14,14,T");
    EXPECT_TRUE (rig.tab->addButton.getBounds().isEmpty());
    rig.setRack ("14,14,14,14,14,14,14,T");
    EXPECT_EQ (rig.tab->addButton.getX(), 1157);
}

TEST (EquipTabView, MenusListUnitsByCategoryAndSlotsOfferWhatTheirUnitAllows)
{
    EquipTabRig rig;
    // The rack holds one plain unit and one chain unit, because the two get different slot menus
    // below.
    rig.setRack ("14,19,T");

    juce::PopupMenu insert;
    rig.tab->buildInsertMenu (insert);
    const auto top = rowsOf (insert, false);
    EXPECT_TRUE (top.contains ("[Compressors]")) << top.joinIntoString ("|");
    EXPECT_TRUE (top.contains ("[Chains]")) << top.joinIntoString ("|");
    const auto all = rowsOf (insert, true);
    EXPECT_TRUE (all.contains ("1014 FET Limiting Amplifier (#2)")) << all.joinIntoString ("|");
    // The space after the number keeps a longer id that merely begins with 1019 from matching.
    EXPECT_FALSE (all.joinIntoString ("|").contains ("1019 ")) << "a chain unit is never a unit row";
    EXPECT_TRUE (all.contains ("20000 " + rig.session().getChainMap().at (0)->name));

    // Slot 1 holds the chain unit 19, which can only be removed. The plain unit in slot 0 gets the
    // insert sub-menu as well.
    EXPECT_EQ (rowsOf (rig.tab->buildSlotMenu (1), false).joinIntoString ("|"), "2 Remove");
    const auto plain = rowsOf (rig.tab->buildSlotMenu (0), false);
    EXPECT_EQ (plain.joinIntoString ("|"), "2 Remove|--|[Insert]");
    // Indexing a StringArray past its end gives an empty string, so a menu without rows fails the
    // comparison and does not crash.
    EXPECT_EQ (rowsOf (rig.tab->buildChainAreaMenu(), false)[0], "1 Clear All");
}

// Servers number their chains as they please: every chain of the map is
// listed under its own number in both menus, and its row inserts that chain.
TEST (EquipTabView, BothMenusListEveryChainUnderTheNumberTheServerGaveIt)
{
    // One server's chain numbers and the rows both menus must show for them, joined with "|" in
    // menu order.
    struct Case
    {
        std::vector<int> numbers;
        juce::String listed;
    };
    const Case cases[] = {
        { { 0 }, "20000 Chain 0" },
        { { 1, 2 }, "20001 Chain 1|20002 Chain 2" },
        { { 3, 7, 12 }, "20003 Chain 3|20007 Chain 7|20012 Chain 12" },
        // A negative number would land among the units' ids.
        { { -4, 5 }, "20005 Chain 5" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.listed.toStdString());
        EquipTabRig rig ([&c] (rkw::sim::Scenario& s) {
            // The rig's own script offers a chain 0. It is cleared so that the case's numbers are
            // the only ones on the server.
            s.chains.clear();
            for (const int n : c.numbers)
            {
                rkw::sim::Scenario::Chain chain;
                chain.chainId = n;
                chain.name = "Chain " + std::to_string (n);
                chain.category = "chain";
                chain.rows = { { ChainRig::chainUnit, ChainRig::chainUnit }, { ChainRig::ua1176, ChainRig::ua1176 } };
                s.chains.push_back (chain);
            }
        });
        // The session's map keeps a negative number too: for { -4, 5 } it has two entries,
        // although the expected text names only chain 5.
        ASSERT_EQ (rig.session().getChainMap().size(), c.numbers.size());

        const auto chainRows = [] (const juce::PopupMenu& menu) {
            juce::StringArray rows;
            // Chain rows are recognised by id alone, from chainBase up to but not including
            // factoryPresetBase. The search goes into sub-menus, since the insert menu keeps its
            // chains in one.
            for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
                if (it.getItem().itemID >= EquipTab::chainBase && it.getItem().itemID < EquipTab::factoryPresetBase)
                    rows.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
            return rows.joinIntoString ("|");
        };
        juce::PopupMenu insert;
        rig.tab->buildInsertMenu (insert);
        EXPECT_EQ (chainRows (insert), c.listed);
        EXPECT_EQ (chainRows (rig.tab->getWatchList().buildAddMenu()), c.listed);

        // The last row inserts its own chain's units.
        rig.setRack ("");
        const int last = c.numbers.back();
        rig.tab->handleMenuResult (EquipTab::chainBase + last, rig.tab->appendIndex());
        EXPECT_EQ (rig.rackText(), "19,14,T");
    }
}

TEST (EquipTabView, WatchListAppendsAndTheDisconnectionEmptiesTheRow)
{
    EquipTabRig rig;
    rig.setRack ("14,15,17,T");
    // The message carries the unit number as text. The unit goes in before the terminal position,
    // and the new slot, index 3, becomes the selected one.
    rig.tab->actionListenerCallback ("append equip 16");
    EXPECT_EQ (rig.rackText(), "14,15,17,16,T");
    EXPECT_EQ (rig.tab->getSelectedSlot(), 3);

    rig.tab->bypassAllButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (rig.session().getEditorState().getStringAttribute ("master_bypass"), "1");
    // The callback is called directly, so the tab reacts to the notice alone while the simulator
    // stays up.
    rig.tab->actionListenerCallback (rkw::Session::serverDisconnectedMessage);
    EXPECT_EQ (rig.rackText(), "");
    EXPECT_EQ (rig.tab->getNumSlots(), 0);
    EXPECT_FALSE (rig.tab->bypassAllButton.getToggleState());
    // The button goes off with the emptied row, but the stored "1" must stay: a tab opened later
    // reads its bypass state from there.
    EXPECT_EQ (rig.session().getEditorState().getStringAttribute ("master_bypass"), "1");
    EXPECT_EQ (rig.tab->getSelectedSlot(), -1);
}
}

namespace rkw::test
{
TEST (EquipTabView, AConfigurationPushedByTheServerReplacesTheChainAndSaysWhy)
{
    EquipTabRig rig;
    rig.setRack ("14,15,17,T");
    // Whatever setRack has queued must reach the simulator before the count is read, or it would
    // later be taken for the answer to the pushed configuration.
    ASSERT_TRUE (rig.flush());
    const int configuresBefore = rig.configureCount();

    ClientAudio::msg_base e;
    e.set_id (ClientAudio::msg_base::CONFIGURE);
    // The pushed message has a single row and no terminal position. The tab adds the "T" when it
    // takes the rack in.
    auto* row = e.mutable_configure()->add_rows();
    row->set_left (ChainRig::ua1176b);
    row->set_right (ChainRig::ua1176b);
    rig.sim.sim().sendEnvelope (e);

    ASSERT_TRUE (pumpUntil ([&] { return rig.rackText() == "15,T"; }, 8000)) << rig.rackText();
    // The rack changes on this side first. The flush makes sure that the tab's answer has arrived
    // before it is counted.
    ASSERT_TRUE (rig.flush());
    EXPECT_EQ (rig.tab->getNumSlots(), 1);
    EXPECT_EQ (rig.tab->getSelectedSlot(), -1);
    // The received rack is kept apart from the live one and must be empty once it has been taken
    // in, so that it is not applied a second time.
    EXPECT_EQ (rig.session().getRackTree().getNumChildren(), 0);
    EXPECT_EQ (rig.configureCount(), configuresBefore + 1);
    EXPECT_EQ (rig.lastConfigureRows(), "15");
    ASSERT_FALSE (openOverlayDialogs().empty());
    EXPECT_EQ (openOverlayDialogs().back()->getMessageLabel().getText(),
               "Equipment was removed due to reservation conflict or idle period.");
}
}

namespace rkw::test
{
// A server that pushes configurations in a burst: the tab takes in the
// latest once, answers it once and says why once, and the message thread
// gets through even thousands of them.
TEST (EquipTabView, ABurstOfConfigurationsIsTakenInOnceFromTheLatest)
{
    // Builds a CONFIGURE with one row per unit, the same unit left and right, so { 15, 17 } reads
    // "15,17" in the rig's notation.
    const auto configurationOf = [] (const std::vector<int>& units) {
        ClientAudio::msg_base e;
        e.set_id (ClientAudio::msg_base::CONFIGURE);
        auto& configure = *e.mutable_configure();
        for (const int unit : units)
        {
            auto* row = configure.add_rows();
            row->set_left (unit);
            row->set_right (unit);
        }
        return e;
    };
    // Counts only the open dialogs with the removal text, so another dialog on the screen does not
    // disturb the result.
    const auto removalAlerts = [] {
        int n = 0;
        for (auto* d : openOverlayDialogs())
            n += d->getMessageLabel().getText() == "Equipment was removed due to reservation conflict or idle period." ? 1 : 0;
        return n;
    };

    for (const int burst : { 50, 5000 })
    {
        SCOPED_TRACE (burst);
        EquipTabRig rig;
        // On screen, so that every alert and rebuild is painted as the user would see it.
        rig.tab->setSize (1230, 670);
        rig.tab->addToDesktop (0);
        rig.tab->setVisible (true);
        rig.setRack ("14,15,17,T");
        ASSERT_TRUE (rig.flush());
        const int configuresBefore = rig.configureCount();

        const auto started = juce::Time::getMillisecondCounterHiRes();
        // The earlier messages hold one, two or three times unit 14 in turn (i = 0, 1, 2, then one
        // again). None of them equals the last one, 15 and 17, so the wait below can only end on
        // the latest configuration.
        for (int i = 0; i < burst - 1; ++i)
            rig.sim.sim().sendEnvelope (configurationOf (std::vector<int> ((size_t) (i % 3 + 1), ChainRig::ua1176)));
        rig.sim.sim().sendEnvelope (configurationOf ({ ChainRig::ua1176b, ChainRig::mono }));

        ASSERT_TRUE (pumpUntil ([&] { return rig.lastConfigureRows() == "15,17" && rig.rackText() == "15,17,T"; }, failAfterMs))
            << rig.rackText() << " after " << rig.configureCount() - configuresBefore << " answers";
        // A surplus take-in, answer or alert could still be waiting when the rack first looks
        // right. Pending work and posted messages are let through before anything is counted.
        ASSERT_TRUE (pumpUntil ([&] { return ! rig.tab->isReceivedRackPending(); }, failAfterMs));
        ASSERT_TRUE (pumpPosted (failAfterMs));
        const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - started;
        // The time is only printed. The limit that fails the test is failAfterMs in the waits.
        std::cout << "[ burst    ] " << burst << " CONFIGURE taken in after " << juce::roundToInt (elapsedMs) << " ms\n";

        ASSERT_TRUE (rig.flush());
        EXPECT_EQ (rig.configureCount(), configuresBefore + 1) << "one answer, with the latest rack";
        EXPECT_EQ (rig.tab->getNumSlots(), 2);
        EXPECT_EQ (removalAlerts(), 1);

        // A notice that comes after the rack it announced was taken (its
        // configuration was applied just before the take-in) brings nothing.
        rig.tab->actionListenerCallback (Session::receivedConfigMessage);
        ASSERT_TRUE (pumpUntil ([&] { return ! rig.tab->isReceivedRackPending(); }, failAfterMs));
        EXPECT_EQ (rig.rackText(), "15,17,T");

        // One more while the alert is still open changes the rack, not the alert.
        rig.sim.sim().sendEnvelope (configurationOf ({ ChainRig::ua1176 }));
        ASSERT_TRUE (pumpUntil ([&] { return rig.lastConfigureRows() == "14" && rig.rackText() == "14,T"; }, failAfterMs));
        EXPECT_EQ (removalAlerts(), 1);
        // The dialogs are closed here so that the next burst size starts its alert count from
        // none.
        for (auto* d : openOverlayDialogs())
            d->dismiss();
        pumpGenerations (2);
    }
}

TEST (EquipTabView, TheSimulatorAnswersTheFirstConfigurationWithItsScriptedRack)
{
    // The scripted answer is a single row with the mono unit, which differs from the unit inserted
    // below, so an adopted answer can be told from the tab's own edit.
    EquipTabRig rig ([] (rkw::sim::Scenario& s) { s.configureAnswer = { { ChainRig::mono, ChainRig::mono, false } }; });
    // The first rack that names a unit is answered with the server's own,
    // which the tab adopts and confirms; that confirmation is not answered.
    rig.setRack ("");
    // An empty rack names no unit, so this insertion is what draws the scripted answer: the 14 put
    // in here is replaced and the rack reads "17,T".
    rig.tab->handleMenuResult (1000 + ChainRig::ua1176, 0);
    ASSERT_TRUE (pumpUntil ([&] { return rig.rackText() == "17,T"; }, 8000)) << rig.rackText();
    ASSERT_TRUE (rig.flush());
    EXPECT_EQ (rig.tab->getNumSlots(), 1);
    EXPECT_EQ (rig.lastConfigureRows(), "17");

    // The second edit must stand. Had the simulator used its script again, the rack would have
    // fallen back to "17,T".
    rig.tab->handleMenuResult (1000 + ChainRig::ua1176, rig.tab->appendIndex());
    ASSERT_TRUE (rig.flush());
    ASSERT_TRUE (rig.flush());
    EXPECT_EQ (rig.rackText(), "17,14,T");
    EXPECT_EQ (rig.lastConfigureRows(), "17,14");
}
}

namespace rkw::test
{
TEST (EquipTabView, AStoredBypassAllTurnsEveryPositionOffAsTheTabOpens)
{
    EquipTabRig rig;
    rig.setRack ("14,15,T");
    // The stored value is set after the rig's tab was built, so only the tab opened below starts
    // from it.
    rig.session().getEditorState().setAttribute ("master_bypass", "1");
    rig.session().getPresetStore().currentPresetName = "Still Current";
    // This second tab works on the same session and live rack as the rig's own, which is why its
    // effect can be read through rig.rack().
    EquipTab reopened (rig.session());
    EXPECT_TRUE (reopened.bypassAllButton.getToggleState());
    // The name label starts empty and, like "Save", enabled.
    EXPECT_EQ (reopened.presetName.getText(), "");
    EXPECT_TRUE (reopened.presetName.isEnabled());
    EXPECT_TRUE (reopened.saveButton.isEnabled());
    EXPECT_TRUE ((bool) rig.rack().getChild (0)[RackModel::bypass]);
    EXPECT_TRUE ((bool) rig.rack().getChild (1)[RackModel::bypass]);

    // The next edit turns it off again and stores that.
    reopened.handleMenuResult (1000 + ChainRig::mono, reopened.appendIndex());
    EXPECT_FALSE (reopened.bypassAllButton.getToggleState());
    EXPECT_EQ (rig.session().getEditorState().getStringAttribute ("master_bypass"), "0");
    EXPECT_FALSE ((bool) rig.rack().getChild (0)[RackModel::bypass]);
}
}

namespace rkw::test
{
TEST (EquipTabView, TheBackgroundPictureIsDrawnMovedByMinusFiveAndTen)
{
    EquipTabRig rig;
    rig.session().getEditorState().setAttribute ("selected", -1);
    rig.setRack ("");
    ASSERT_EQ (rig.tab->getSelectedSlot(), -1);
    const auto picture = EditorPictures::equipTabBackground();
    ASSERT_EQ (picture.getWidth(), 1288);
    ASSERT_EQ (picture.getHeight(), 664);

    // The image starts fully transparent, so an alpha of 0 later means that the tab drew nothing
    // there. Calling paint directly leaves the child components out, so no button or label covers
    // the pixels compared.
    juce::Image painted (juce::Image::ARGB, rig.tab->getWidth(), rig.tab->getHeight(), true);
    {
        juce::Graphics g (painted);
        rig.tab->paint (g);
    }
    // Above the picture the tab leaves the editor's background showing.
    EXPECT_EQ (painted.getPixelAt (600, 5).getAlpha(), 0);
    // Everywhere else (but the caption and the server picture) the tab shows
    // the picture's pixel (x + 5, y - 10).
    const juce::Rectangle<int> caption (0, rig.tab->getWatchList().getY() - 40, rig.tab->getWidth(), 40);
    const juce::Rectangle<int> server (400, 300, rig.tab->getWidth() / 3, rig.tab->getHeight() / 3);
    int compared = 0, mismatched = 0, serverPixels = 0;
    std::set<juce::uint32> shades;
    // At 1230 by 670 this samples 220 rows of 176 pixels, 38720 in all. The server rectangle takes
    // 74 * 58 = 4292 of them and the caption at most 14 * 176 = 2464, which leaves more than the
    // 30000 asked for below. The picture positions read go up to x 1230 and y 657, inside its 1288
    // by 664.
    for (int y = 10; y < painted.getHeight(); y += 3)
        for (int x = 0; x < painted.getWidth(); x += 7)
        {
            // Pixels in the server rectangle are counted where they differ from the background,
            // and are then left out of the exact comparison.
            if (server.contains (x, y))
                serverPixels += painted.getPixelAt (x, y) != picture.getPixelAt (x + 5, y - 10) ? 1 : 0;
            if (caption.contains (x, y) || server.contains (x, y))
                continue;
            ++compared;
            const auto want = picture.getPixelAt (x + 5, y - 10);
            shades.insert (want.getARGB());
            if (painted.getPixelAt (x, y) != want)
                ++mismatched;
        }
    EXPECT_GT (compared, 30000);
    EXPECT_EQ (mismatched, 0);
    // With no slot selected the selected server's picture ("Tallowmere")
    // covers part of the place it is fitted into.
    EXPECT_GT (serverPixels, 1000);
    savePicture (*rig.tab, "equiptab-no-selection");
    // Not a blank: the rail behind the chain row is darker than the plate
    // above and below it.
    EXPECT_GT (shades.size(), 20u);
    // The three points share one x and differ only in height: 130 lies on the rail, 45 above it
    // and 215 below.
    const float rail = painted.getPixelAt (300, 130).getBrightness();
    EXPECT_LT (rail, painted.getPixelAt (300, 215).getBrightness());
    EXPECT_LT (rail, painted.getPixelAt (300, 45).getBrightness());
}

TEST (EquipTabView, TheSelectorsCopyRowsArePlainRowsThatCopyWhenPressed)
{
    EquipTabRig rig;
    rig.setRack ("14,15,T");
    auto& selector = rig.tab->chainSelector;
    juce::StringArray rows;
    std::vector<MenuItem*> copyRows;
    for (juce::PopupMenu::MenuItemIterator it (*selector.getRootMenu()); it.next();)
    {
        auto& item = it.getItem();
        if (item.isSeparator)
            rows.add ("--");
        else if (auto* row = dynamic_cast<MenuItem*> (item.customComponent.get()))
        {
            // The item's own text goes into the brackets and must be empty, since the visible
            // words come from the row component's label.
            rows.add (juce::String (item.itemID) + " row " + row->nameLabel.getText() + " [" + item.text + "]");
            copyRows.push_back (row);
        }
        else
            rows.add (juce::String (item.itemID) + " " + item.text);
    }
    EXPECT_EQ (rows.joinIntoString ("|"), "1 Chain A|2 Chain B|--|3 row Copy A to B []|4 row Copy B to A []");
    ASSERT_EQ (copyRows.size(), 2u);
    int w = 0, h = 0;
    copyRows[0]->getIdealSize (w, h);
    EXPECT_EQ (juce::Point<int> (w, h), juce::Point<int> (140, 20));
    EXPECT_EQ (selector.getText(), "Chain A");

    // Opened for real, a click on "Copy A to B" chooses it: B becomes A's
    // copy and the selector comes back to chain A, which is reloaded.
    rig.tab->setVisible (true);
    rig.tab->addToDesktop (0);
    const int configuresBefore = rig.configureCount();
    // The combo box opens a copy of its menu, but the copied items share their reference-counted
    // custom components. The row collected above is therefore the one that appears on the screen.
    selector.showPopup();
    auto* copyAToB = copyRows[0];
    ASSERT_TRUE (pumpUntil ([&] { return copyAToB->isShowing(); }, failAfterMs));
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto at = copyAToB->getLocalBounds().getCentre().toFloat();
    const juce::MouseEvent press (source, at, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  copyAToB, copyAToB, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1,
                                  false);
    copyAToB->mouseDown (press);
    copyAToB->mouseUp (press.withNewPosition (at));

    auto& state = rig.session().getEditorState();
    // The element must exist before anything has been copied, and the wait below watches this same
    // element fill up.
    auto* rackB = state.getChildByName ("RackB");
    ASSERT_NE (rackB, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return rackB->getNumChildElements() > 0 && selector.getSelectedId() == 1; },
                            failAfterMs));
    auto* rackA = state.getChildByName ("RackA");
    ASSERT_EQ (rackB->getNumChildElements(), rackA->getNumChildElements());
    for (int i = 0; i < rackA->getNumChildElements(); ++i)
        EXPECT_TRUE (rackB->getChildElement (i)->isEquivalentTo (rackA->getChildElement (i), false)) << i;
    EXPECT_EQ (selector.getText(), "Chain A");
    // The later switch back to A saves and reloads it and sends it again.
    ASSERT_TRUE (pumpUntil ([&] { return rig.flush() && rig.configureCount() > configuresBefore; }, failAfterMs));
    EXPECT_EQ (rig.rackText(), "14,15,T");
    EXPECT_EQ (rig.lastConfigureRows(), "14,15");
    rig.tab->removeFromDesktop();
}
}

namespace rkw::test
{
TEST (EquipTabView, InsertRowsFollowTheCategoryTokensAndTheDualMonoEntries)
{
    EquipTabRig rig ([] (rkw::sim::Scenario& s) {
        for (auto& unit : s.units)
            if (unit.equipId == ChainRig::ua1176)
                unit.category = "compressor/limiter/";
    });
    auto& presets = rig.session().getPresetStore();
    ASSERT_NE (presets.userServer, nullptr);
    auto* dual = presets.userServer->getChildByName ("DualMono");
    if (dual == nullptr)
        dual = presets.userServer->createNewChildElement ("DualMono");
    // Old entries would shift the ids, so the list is emptied and then holds just 15/14, 14/9876
    // and 14/15.
    dual->deleteAllChildElements();
    for (auto [left, right] : { std::pair { ChainRig::ua1176b, ChainRig::ua1176 }, { ChainRig::ua1176, 9876 },
                                { ChainRig::ua1176, ChainRig::ua1176b } })
    {
        auto* pair = dual->createNewChildElement ("Pair");
        pair->setAttribute ("left", left);
        pair->setAttribute ("right", right);
    }
    rig.setRack ("17,T");

    juce::PopupMenu insert;
    rig.tab->buildInsertMenu (insert);
    // sub-menu -> "id name" of its rows
    std::map<juce::String, juce::StringArray> rows;
    for (juce::PopupMenu::MenuItemIterator top (insert); top.next();)
        if (auto* sub = top.getItem().subMenu.get())
            for (juce::PopupMenu::MenuItemIterator it (*sub); it.next();)
            {
                // Rows drawn by a component are read from its label and the rest from the item's
                // text, so both kinds end up in the same "id name" form.
                auto name = it.getItem().text;
                if (auto* row = dynamic_cast<MenuItem*> (it.getItem().customComponent.get()))
                    name = row->nameLabel.getText();
                rows[top.getItem().text].add (juce::String (it.getItem().itemID) + " " + name);
            }
    const juce::String unit14 = "1014 FET Limiting Amplifier (#2)";
    for (auto* menu : { "Compressors", "Limiters", "Other" })
        EXPECT_TRUE (rows[menu].contains (unit14)) << menu << ": " << rows[menu].joinIntoString ("|");
    // The unknown unit's entry gets no row; the third entry takes 32001.
    // A pair is named after its left unit, without the unit number.
    EXPECT_EQ (rows["Dual Mono"].joinIntoString ("|"),
               "32000 FET Limiting Amplifier|32001 FET Limiting Amplifier");

    // Id 32001 stands for the third entry, 14/15, because ids count the rows shown and not the
    // stored entries.
    rig.tab->handleMenuResult (32001, rig.tab->appendIndex());
    EXPECT_EQ (rig.rackText(), "17,14/15,T");
    rig.tab->buildInsertMenu (insert);
    // Index 0 puts the pair in front of the whole rack, and 32000 keeps its own left and right:
    // 15/14, not 14/15.
    rig.tab->handleMenuResult (32000, 0);
    EXPECT_EQ (rig.rackText(), "15/14,17,14/15,T");
}
}

namespace rkw::test
{
TEST (EquipTabView, PopupPressesOpenTheChainAreaAndSlotMenusOnlyWhereTheyBelong)
{
    EquipTabRig rig;
    rig.setRack ("");
    auto& tab = *rig.tab;
    tab.setVisible (true);
    tab.addToDesktop (0);
    const auto right = juce::ModifierKeys::rightButtonModifier;
    const auto ctrlLeft = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

    // No slots: the whole row right of x 16 is the chain area.
    ASSERT_FALSE (tab.getChainArea().isEmpty());
    press (tab, tab.getChainArea().getCentre(), right);
    // The call closes whatever menu is open and returns whether there was one, so it serves both
    // as the check and as the clean-up.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the chain-area menu did not open";

    rig.setRack ("14,15,T");
    const auto slot = tab.getSlot (1)->getBounds();
    press (tab, slot.getCentre(), ctrlLeft);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the slot menu did not open";
    EXPECT_EQ (tab.getSelectedSlot(), 0) << "a popup press selects nothing";
    // The gap between a slot frame and the next meter, and the toolbar band, open nothing.
    ASSERT_TRUE (pumpUntil ([] { return ! juce::PopupMenu::dismissAllActiveMenus(); }, failAfterMs));
    press (tab, { tab.getSlot (0)->getRight() + 2, slot.getCentreY() }, right);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "the gap opened a menu";
    press (tab, { 400, 50 }, right);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "the toolbar opened a menu";
    tab.removeFromDesktop();
}
}

namespace rkw::test
{
namespace
{
// Tells whether a text still holds a character that DisplayText would escape. It steps through
// whole characters, not bytes, so one such as U+202E is recognised.
bool drawsControls (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (DisplayText::needsEscape (p.getAndAdvance()))
            return true;
    return false;
}
}

TEST (EquipTabView, ServerNamesWithControlCharactersAreDrawnEscaped)
{
    EquipTabRig rig ([] (rkw::sim::Scenario& s) {
        for (auto& unit : s.units)
            if (unit.equipId == ChainRig::ua1176)
            {
                unit.longName = "Limiter\r\nInjected\x1b[2J";
                unit.shortName = "UA_1176_2";
                unit.manufacturer = "Maker\r\n";
            }
        // The three bytes are U+202E in UTF-8. The literal is split after them because a hex
        // escape takes in every hex digit that follows, and the "de" of the next word would become
        // part of it.
        s.chains.front().name = "Chain \xe2\x80\xae" "desrever";
    });
    juce::PopupMenu insert;
    rig.tab->buildInsertMenu (insert);
    // Both stay empty if no matching row turns up, and the comparisons below then fail.
    juce::String unitRow, chainRow;
    for (juce::PopupMenu::MenuItemIterator it (insert, true); it.next();)
        if (auto* row = dynamic_cast<MenuItem*> (it.getItem().customComponent.get()))
        {
            if (it.getItem().itemID == EquipTab::unitBase + ChainRig::ua1176)
                unitRow = row->nameLabel.getText();
            if (it.getItem().itemID == EquipTab::chainBase)
                chainRow = row->nameLabel.getText();
        }
    // One row each, the characters shown for what they are.
    EXPECT_EQ (unitRow, "Limiter\\r\\nInjected\\x1B[2J");
    EXPECT_EQ (chainRow, "Chain \\u202Edesrever");

    rig.setRack ("14,T");
    ASSERT_EQ (rig.tab->getNumSlots(), 1);
    auto& slot = *rig.tab->getSlot (0);
    EXPECT_FALSE (drawsControls (slot.nameLabel.getText())) << slot.nameLabel.getText();
    EXPECT_FALSE (drawsControls (slot.makerLabel.getText())) << slot.makerLabel.getText();
    // Two empty labels would pass the checks above without showing anything, so at least one must
    // carry text.
    EXPECT_TRUE (slot.nameLabel.getText().isNotEmpty() || slot.makerLabel.getText().isNotEmpty());
    savePicture (*rig.tab, "equiptab-escaped-names");
}
}
