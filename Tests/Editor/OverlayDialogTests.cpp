/*
 * Checks how modal questions drawn inside a window are placed, answered and taken away. A dialog
 * opened from some inner component lands on the window around it and joins the list from
 * openOverlayDialogs(), which the tests share, so a test has to answer or dismiss its dialogs and
 * pump messages before it ends. Keys and clicks answer through a later message, while dismiss()
 * answers at once and leaves only the removal for later. The last two tests use a real editor and
 * a simulated server to show what a lost connection does to open dialogs.
 */
#include "EditorRig.h"
#include "MessagePump.h"
#include "OverlayDialog.h"

#include <gtest/gtest.h>

namespace rkw::test
{
namespace
{
// A window-sized component with a child that asks the question.
struct Window : public juce::Component
{
    // The inner component is smaller than the window and offset from its origin, so a dialog that
    // covered only the asking component would fail the bounds checks.
    Window()
    {
        setSize (800, 600);
        inner.setBounds (100, 100, 200, 100);
        addAndMakeVisible (inner);
    }
    juce::Component inner;
};

// The newest dialog is at the back of the list; null when none is open. The pointer goes stale
// once messages are pumped after an answer, so fetch it again for the next dialog.
OverlayDialog* newestDialog()
{
    auto& all = openOverlayDialogs();
    return all.empty() ? nullptr : all.back();
}

struct Answers
{
    std::vector<int> indexes;
    // The returned function keeps a pointer to this object, so an Answers must outlive any dialog
    // that can still call back.
    std::function<void (int)> record()
    {
        return [this] (int i) { indexes.push_back (i); };
    }
};
}

TEST (OverlayDialog, NullParentDoesNothing)
{
    int calls = 0;
    // Without a parent there is no window to cover: no dialog is listed and the callback is not
    // called, not even with a default answer.
    showAlert (nullptr, "Title", "Message", [&] (int) { ++calls; });
    flushMessages();
    EXPECT_TRUE (openOverlayDialogs().empty());
    EXPECT_EQ (calls, 0);
}

TEST (OverlayDialog, CoversTheWholeWindowAndLaysOutItsBox)
{
    Window window;
    showAlert (&window.inner, "Title", "Message", {});
    auto* d = newestDialog();
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (d->getParentComponent(), &window);
    EXPECT_EQ (d->getBounds(), window.getLocalBounds());
    // The box is centred: (800 - 400) / 2 = 200 and (600 - 160) / 2 = 220. An 18 pixel margin puts
    // the title at 218, 238 with a width of 400 - 36 = 364. The message starts 4 below the title,
    // at 238 + 28 + 4 = 270, and ends 10 above the button row at 332, which leaves 52.
    EXPECT_EQ (d->getBoxBounds(), juce::Rectangle<int> (200, 220, 400, 160));
    EXPECT_EQ (d->getTitleLabel().getBounds(), juce::Rectangle<int> (218, 238, 364, 28));
    EXPECT_EQ (d->getMessageLabel().getBounds(), juce::Rectangle<int> (218, 270, 364, 52));
    ASSERT_EQ (d->getButtons().size(), 1u);
    EXPECT_EQ (d->getButtons()[0]->getButtonText(), "OK");
    EXPECT_EQ (d->getButtons()[0]->getBounds(), juce::Rectangle<int> (492, 332, 90, 30));
    d->dismiss();
    flushMessages();

    // The schedule's 420 x 460 question: buttons bottom right of the inner area.
    showChoice (&window.inner, "Reserve", "Cost", "Reserve", "Cancel", {}, 420, 460);
    d = newestDialog();
    ASSERT_NE (d, nullptr);
    const auto box = d->getBoxBounds();
    EXPECT_EQ (box, juce::Rectangle<int> (190, 70, 420, 460));
    // Two buttons 90 wide with a gap of 10 take 190, so the first starts 190 left of the inner
    // edge. The row's top is 18 of margin plus 30 of button height above the bottom of the box.
    EXPECT_EQ (d->getButtons()[0]->getBounds(), juce::Rectangle<int> (box.getRight() - 18 - 190, box.getBottom() - 48, 90, 30));
    EXPECT_EQ (d->getButtons()[1]->getBounds(), juce::Rectangle<int> (box.getRight() - 18 - 90, box.getBottom() - 48, 90, 30));
    EXPECT_EQ (d->getMessageLabel().getHeight(), 460 - 36 - 28 - 4 - 30 - 10);
    d->dismiss();
    flushMessages();
    EXPECT_TRUE (openOverlayDialogs().empty());
}

TEST (OverlayDialog, KeysAndClicksAnswerOnceAndLater)
{
    Window window;
    struct Case
    {
        const char* what;
        std::function<void (OverlayDialog&)> act;
        bool expected;
    };
    const Case cases[] = {
        { "Return", [] (OverlayDialog& d) { d.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); }, true },
        { "Escape", [] (OverlayDialog& d) { d.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }, false },
        { "second button", [] (OverlayDialog& d) { d.getButtons()[1]->triggerClick(); }, false },
        { "double click on the first",
          [] (OverlayDialog& d) {
              d.getButtons()[0]->triggerClick();
              d.getButtons()[0]->triggerClick();
          },
          true },
        { "both buttons at once",
          [] (OverlayDialog& d) {
              // Calling the handler directly delivers two different answers with no message in
              // between; the first one has to win.
              d.buttonClicked (d.getButtons()[0].get());
              d.buttonClicked (d.getButtons()[1].get());
          },
          true },
    };
    for (auto& c : cases)
    {
        std::vector<bool> answers;
        bool dialogShownDuringCallback = false;
        showChoice (&window.inner, "Question", "Go on?", "Yes", "No", [&] (bool yes) {
            answers.push_back (yes);
            // Records whether the dialog is still listed and visible while the callback runs, that
            // is, whether the answer comes before the removal.
            dialogShownDuringCallback = ! openOverlayDialogs().empty() && openOverlayDialogs().back()->isVisible();
        });
        auto* d = newestDialog();
        ASSERT_NE (d, nullptr) << c.what;
        c.act (*d);
        // The answer never comes inside the key press or click itself.
        EXPECT_TRUE (answers.empty()) << c.what;
        ASSERT_TRUE (pumpUntil ([&] { return openOverlayDialogs().empty(); }, 3000)) << c.what;
        // A second answer could still be queued when the list empties; draining the queue lets the
        // size check below catch it.
        flushMessages();
        ASSERT_EQ (answers.size(), 1u) << c.what;
        EXPECT_EQ (answers[0], c.expected) << c.what;
        EXPECT_TRUE (dialogShownDuringCallback) << c.what;
    }
}

TEST (OverlayDialog, OtherKeysGoToTheWindow)
{
    struct KeyWindow : public Window
    {
        bool keyPressed (const juce::KeyPress& k) override
        {
            if (k.getKeyCode() != juce::KeyPress::spaceKey)
                return false;
            ++spaces;
            return true;
        }
        int spaces = 0;
    } window;
    showAlert (&window.inner, "Title", "Message", {});
    auto* d = newestDialog();
    ASSERT_NE (d, nullptr);
    // The dialog hands a key it doesn't use to its parent and returns the parent's result: true
    // for space, which KeyWindow counts, and false for x.
    EXPECT_TRUE (d->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (window.spaces, 1);
    EXPECT_FALSE (d->keyPressed (juce::KeyPress ('x')));
    d->dismiss();
    flushMessages();
}

TEST (OverlayDialog, DismissAndWindowDeletionAnswerWithTheLastButton)
{
    // Declared outside the block so that it is still alive when the window's destruction answers
    // the second dialog.
    Answers answers;
    {
        Window window;
        showOverlayDialog (&window.inner, "Three", "Pick", { "A", "B", "Cancel" }, answers.record(), 400, 160);
        auto* d = newestDialog();
        d->dismiss();
        // At once, inside dismiss; the dialog goes on the next message.
        ASSERT_EQ (answers.indexes, std::vector<int> ({ 2 }));
        EXPECT_FALSE (openOverlayDialogs().empty());
        // Still open but already answered: a second dismiss must not add another 2 to the recorded
        // indexes.
        d->dismiss();
        flushMessages();
        EXPECT_TRUE (openOverlayDialogs().empty());

        // Stays open until the closing brace destroys the window, which answers with the last of
        // two buttons, index 1.
        showOverlayDialog (&window.inner, "Two", "Pick", { "Go", "Stop" }, answers.record(), 400, 160);
    }
    // The window went away under the open dialog.
    EXPECT_EQ (answers.indexes, std::vector<int> ({ 2, 1 }));
    flushMessages();
    EXPECT_TRUE (openOverlayDialogs().empty());
    EXPECT_EQ (answers.indexes.size(), 2u);
}

TEST (OverlayDialog, LosingTheConnectionDismissesOnlyTheEditorsDialogs)
{
    EditorRig rig ({ false, true });
    auto& editor = rig.open();
    // The question comes from a tab that is not shown.
    editor.getTabs().setCurrentTabIndex (0);
    // A tab that is not in front has no parent, so the dialog can't find the editor by walking up
    // from the component that asks.
    ASSERT_EQ (editor.getEquipTab().getParentComponent(), nullptr);
    Window elsewhere;

    std::vector<bool> editorAnswers, otherAnswers;
    showChoice (&editor.getEquipTab(), "Remove", "Remove the unit?", "Remove", "Cancel",
                [&] (bool yes) { editorAnswers.push_back (yes); });
    auto* overEditor = newestDialog();
    EXPECT_EQ (overEditor->getParentComponent(), &editor);
    showChoice (&elsewhere.inner, "Other", "Other window", "Yes", "No", [&] (bool yes) { otherAnswers.push_back (yes); });

    ASSERT_TRUE (rig.disconnect());
    // No pumping is needed here: by the time disconnect() returns, the question has been answered
    // with its last button, which showChoice reports as false.
    EXPECT_EQ (editorAnswers, std::vector<bool> ({ false }));
    EXPECT_TRUE (otherAnswers.empty());
    ASSERT_EQ (openOverlayDialogs().size(), 1u);
    // The answer vectors are destroyed before the elsewhere window, so a dialog left open here
    // would call back into a dead vector.
    openOverlayDialogs().front()->dismiss();
    flushMessages();
    EXPECT_EQ (otherAnswers, std::vector<bool> ({ false }));
}

namespace
{
// A press and release at the centre of c, through the window's own mouse
// input, as the display would deliver them (modal blocking included).
void click (juce::Component& window, juce::Component& c)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    // The peer takes positions relative to its window, so the centre of c is converted from its
    // own coordinates first.
    const auto at = window.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
    for (const bool down : { true, false })
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
}

void pushEmptyConfiguration (EditorRig& rig)
{
    ClientAudio::msg_base e;
    e.set_id (ClientAudio::msg_base::CONFIGURE);
    // Calling the mutable accessor marks the configure part as present although nothing is filled
    // in.
    e.mutable_configure();
    rig.simulator().sendEnvelope (e);
}
}

TEST (OverlayDialog, AnAlertFromATabThatIsNotShownHoldsTheEditorWhereTheUserCanAnswerIt)
{
    EditorRig rig ({ false, true });
    auto& editor = rig.open();
    // Gives the editor the native peer that click() sends its mouse events through.
    editor.addToDesktop (0);
    editor.setVisible (true);
    auto& bar = editor.getTabs().getTabbedButtonBar();
    editor.getTabs().setCurrentTabIndex (0);
    ASSERT_EQ (editor.getEquipTab().getParentComponent(), nullptr);
    auto* modal = juce::ModalComponentManager::getInstance();
    // Later checks compare with this count instead of zero, so modal components from elsewhere
    // don't matter.
    const int modalBefore = modal->getNumModalComponents();

    // The server reconfigures the rack while CONNECTION is in front: the
    // EQUIPMENT tab's alert covers the editor and shows.
    pushEmptyConfiguration (rig);
    ASSERT_TRUE (pumpUntil ([] { return ! openOverlayDialogs().empty(); }, 8000));
    flushMessages();
    auto* d = newestDialog();
    EXPECT_EQ (d->getParentComponent(), &editor);
    EXPECT_EQ (d->getBounds(), editor.getLocalBounds());
    EXPECT_TRUE (d->isShowing());
    EXPECT_EQ (d->getMessageLabel().getText(), "Equipment was removed due to reservation conflict or idle period.");
    savePicture (editor, "editor-alert-from-a-hidden-tab");

    // While it holds the editor a click on a tab goes nowhere...
    click (editor, *bar.getTabButton (5));
    EXPECT_EQ (editor.getTabs().getCurrentTabIndex(), 0);
    // ...its "OK" answers it...
    click (editor, *d->getButtons()[0]);
    ASSERT_TRUE (pumpUntil ([] { return openOverlayDialogs().empty(); }, 3000));
    EXPECT_EQ (modal->getNumModalComponents(), modalBefore);
    // ...and the next click reaches its tab.
    click (editor, *bar.getTabButton (5));
    EXPECT_EQ (editor.getTabs().getCurrentTabIndex(), 5);

    // Losing the connection takes such an alert away as well, modal state and all.
    pushEmptyConfiguration (rig);
    ASSERT_TRUE (pumpUntil ([] { return ! openOverlayDialogs().empty(); }, 8000));
    EXPECT_TRUE (newestDialog()->isShowing());
    ASSERT_TRUE (rig.disconnect());
    ASSERT_TRUE (pumpUntil ([] { return openOverlayDialogs().empty(); }, 3000));
    EXPECT_EQ (modal->getNumModalComponents(), modalBefore);
    // Going to the first tab before the last makes the final check depend on a click that really
    // changes the tab.
    click (editor, *bar.getTabButton (0));
    click (editor, *bar.getTabButton (5));
    EXPECT_EQ (editor.getTabs().getCurrentTabIndex(), 5) << "PREFERENCES stays usable while disconnected";
}
}
