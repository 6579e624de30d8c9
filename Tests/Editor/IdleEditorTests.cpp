// The editor left alone while connected: its ticks that find nothing changed
// ask for no repaint on any tab, a meter whose reading moved is repainted
// alone, and the gain strips' meter timers run only for the strip shown.
#include "EditorRig.h"
#include "EquipPanelComp.h"
#include "MessagePump.h"
#include "MeterPanelComp.h"
#include "OnScreen.h"
#include "RepaintLog.h"
#include "TitleComp.h"

#include <gtest/gtest.h>

namespace rkw::test
{
namespace
{
// The simulator's three units in the chain, the first one selected.
void putUnitsInTheChain (EditorRig& rig)
{
    auto rack = rig.session().getLiveRack();
    rack.removeAllChildren (nullptr);
    for (const int unit : { 1, 2, 3 })
        rack.appendChild (rig.session().createRackPosition (unit, unit), nullptr);
    rack.appendChild (rig.session().createRackPosition (Equip::noEquipment, Equip::noEquipment), nullptr);
    rig.session().getEditorState().setAttribute ("selected", 0);
    rig.editor().getEquipTab().rebuildChainView();
}

// A second of the editor's clock: its meter ticks and status ticks.
void runTheClock (MainEditor& editor)
{
    for (int status = 0; status < 4; ++status)
    {
        for (int meter = 0; meter < 8; ++meter)
            editor.timerCallback (MainEditor::meterTimer);
        editor.timerCallback (MainEditor::statusTimer);
    }
}

// A left press on a slot's frame, which selects it.
void pressSlot (EquipTab& tab, int i)
{
    const auto at = tab.getSlot (i)->getBounds().getCentre().toFloat();
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    tab.mouseDown (juce::MouseEvent (mouse, at, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &tab,
                                     &tab, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false));
}

void showTab (MainEditor& editor, int index)
{
    editor.getTabs().setCurrentTabIndex (index);
    // What the switch posted, and the first ticks, bring the tab up to date.
    flushMessages();
    runTheClock (editor);
}
}

TEST (IdleEditor, TicksThatFindNothingChangedAskForNoRepaintOnAnyTab)
{
    EditorRig rig (EditorRig::Options (false, true));
    auto& editor = rig.open();
    ASSERT_EQ (rig.session().getConnectionState(), 2);
    putUnitsInTheChain (rig);
    ASSERT_EQ (editor.getEquipTab().getNumSlots(), 3);
    editor.setVisible (true);
    auto& log = RepaintLog::attachTo (editor);
    editor.getStatusLabel().repaint();
    ASSERT_FALSE (log.areas.isEmpty()) << "the log hears no repaint";

    // Nothing is dispatched between the ticks: only they could ask.
    for (int tab = 0; tab < editor.getTabs().getNumTabs(); ++tab)
    {
        showTab (editor, tab);
        log.clear();
        runTheClock (editor);
        EXPECT_TRUE (log.areas.isEmpty()) << editor.getTabs().getTabNames()[tab] << ": " << log.describe();
    }
    // Each unit's panel in turn, with its meters, in the selected slot.
    auto& equipment = editor.getEquipTab();
    for (int slot = 0; slot < equipment.getNumSlots(); ++slot)
    {
        showTab (editor, 2);
        pressSlot (equipment, slot);
        showTab (editor, 2);
        log.clear();
        runTheClock (editor);
        EXPECT_TRUE (log.areas.isEmpty()) << "EQUIPMENT, slot " << slot << ": " << log.describe();
    }
}

// The meter tick keeps its rate only where something moves with it: on
// EQUIPMENT and SOURCE, and on any tab while the standalone program's loop
// must wrap. A static tab gets the slow look whether that changed.
TEST (IdleEditor, TheMeterTickRunsOnlyWhereSomethingMovesWithIt)
{
    EditorRig rig (EditorRig::Options (false, true));
    auto& editor = rig.open();
    editor.setVisible (true);
    auto& tabs = editor.getTabs();
    const auto interval = [&] { return editor.getTimerInterval (MainEditor::meterTimer); };
    int staticTab = -1;
    // Each tab from a static one: the switch alone (no tick) sets the rate.
    for (int tab = 0; tab < tabs.getNumTabs(); ++tab)
    {
        const auto name = tabs.getTabNames()[tab];
        const bool moving = name == "EQUIPMENT" || name == "SOURCE";
        if (! moving)
            staticTab = tab;
        tabs.setCurrentTabIndex (tab);
        flushMessages();
        EXPECT_EQ (interval(), moving ? MainEditor::meterTickMs : MainEditor::idleMeterCheckMs) << name;
        showTab (editor, tab);
        EXPECT_EQ (interval(), moving ? MainEditor::meterTickMs : MainEditor::idleMeterCheckMs) << name << ", ticked";
    }
    ASSERT_GE (staticTab, 0);

    // A loop set on SOURCE goes on wrapping from a static tab, until it ends.
    auto& playhead = editor.getSourceComp().playheadComp;
    playhead.loopStart = 0.25f;
    playhead.loopEnd = 0.75f;
    showTab (editor, staticTab);
    EXPECT_EQ (interval(), MainEditor::meterTickMs) << "a loop on a static tab";
    playhead.loopStart = playhead.loopEnd = 0.0f;
    editor.timerCallback (MainEditor::meterTimer);
    EXPECT_EQ (interval(), MainEditor::idleMeterCheckMs) << "the loop ended";
}

TEST (IdleEditor, AMeterTickRepaintsOnlyTheMeterWhoseReadingMoved)
{
    EditorRig rig (EditorRig::Options (false, true));
    auto& editor = rig.open();
    putUnitsInTheChain (rig);
    editor.setVisible (true);
    auto& log = RepaintLog::attachTo (editor);
    showTab (editor, 2);
    auto& tab = editor.getEquipTab();
    ASSERT_EQ (tab.getNumMeters(), 4);

    // Nothing plays: the tick brings a meter that reads otherwise back to zero.
    auto& moved = tab.getMeter (1)->rightMeter;
    moved.setLevel (0.8f);
    log.clear();
    editor.timerCallback (MainEditor::meterTimer);
    EXPECT_EQ (moved.getLevel(), 0.0f);
    const auto meterArea = editor.getLocalArea (&moved, moved.getBarArea());
    EXPECT_FALSE (log.areas.isEmpty()) << "the moved meter was not repainted";
    EXPECT_TRUE (meterArea.contains (log.areas.getBounds())) << meterArea.toString() << " vs " << log.describe();
}

TEST (IdleEditor, OnlyTheShownStripsTimersRunAndAHiddenTabStopsThem)
{
    EditorRig rig (EditorRig::Options (false, true));
    auto& editor = rig.open();
    putUnitsInTheChain (rig);
    OnScreen shown (editor);
    showTab (editor, 2);
    auto& tab = editor.getEquipTab();

    // The slots whose strips run their meter and status timers.
    const auto running = [&] {
        juce::StringArray slots;
        for (int i = 0; i < tab.getNumSlots(); ++i)
            if (auto strip = tab.getSlot (i)->getTitleStrip())
            {
                juce::String timers;
                if (strip->getLeftGain()->isTimerRunning (MeterGainComp::meterTimer))
                    timers << "in ";
                if (strip->getRightGain()->isTimerRunning (MeterGainComp::meterTimer))
                    timers << "out ";
                if (strip->isTimerRunning (TitleComp::statusTimer))
                    timers << "status";
                if (timers.isNotEmpty())
                    slots.add (juce::String (i) + ": " + timers.trim());
            }
        return slots.joinIntoString (", ");
    };
    EXPECT_EQ (running(), "0: in out status");

    pressSlot (tab, 2);
    EXPECT_EQ (running(), "2: in out status") << "the selection moved";

    showTab (editor, 5);
    EXPECT_EQ (running(), "") << "on PREFERENCES";
    showTab (editor, 2);
    EXPECT_EQ (running(), "2: in out status") << "back on EQUIPMENT";
}
}
