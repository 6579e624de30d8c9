// A plain menu row chosen in a real menu on the display. A menu closes itself
// on its next mouse event once no window of its program has had the keyboard
// focus for 10 ms, so the menu opens over a window of this program that holds
// the focus, on an X screen of the program's own (see CMakeLists.txt).
#include "ChainMenuItem.h"
#include "MessagePump.h"
#include "XErrors.h"

#include <gtest/gtest.h>

namespace rkw::test
{
namespace
{
// A window of this program with the keyboard focus, as the editor's window
// has it when a user opens one of its menus.
struct FocusedWindow : juce::Component
{
    FocusedWindow()
    {
        handleXErrorsAsTheProgramDoes();
        setWantsKeyboardFocus (true);
        setBounds (100, 100, 320, 240);
        addToDesktop (0);
        setVisible (true);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }

    bool hasTheFocus()
    {
        auto* peer = getPeer();
        return peer != nullptr && peer->isFocused() && hasKeyboardFocus (false) && juce::Process::isForegroundProcess();
    }

    // Asks for the focus until the display has given it: the framework asks
    // only once the window is mapped, which may come after the first ask.
    bool takeTheFocus()
    {
        return pumpUntil ([this] {
            if (! hasTheFocus())
                grabKeyboardFocus();
            return hasTheFocus();
        }, failAfterMs);
    }

    // For a failure's message: a menu that closed while its program lacked
    // the focus closed for that (run by hand on a display shared with others).
    std::string focusNote()
    {
        return hasTheFocus() ? "" : " (this program does not have the keyboard focus)";
    }
};
}

TEST (MenuRows, PlainRowsChooseThemselvesOnlyWhenEnabled)
{
    FocusedWindow window;
    ASSERT_TRUE (window.takeTheFocus()) << "the program's window never got the keyboard focus";

    // A real menu on the display with a disabled row and an enabled one,
    // pressed and released through the menu window's own mouse input.
    juce::PopupMenu menu;
    auto disabledRow = std::make_unique<MenuItem> ("Copy B to A");
    auto enabledRow = std::make_unique<MenuItem> ("Copy A to B");
    auto* disabled = disabledRow.get();
    auto* enabled = enabledRow.get();
    menu.addCustomItem (4, std::move (disabledRow), nullptr, {});
    menu.addCustomItem (3, std::move (enabledRow), nullptr, {});
    std::vector<int> results;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&window), [&results] (int r) { results.push_back (r); });
    ASSERT_NE (enabled->getPeer(), nullptr) << "the menu is not on the display";
    disabled->setEnabled (false);
    auto* modal = juce::ModalComponentManager::getInstance();
    const int modalBefore = modal->getNumModalComponents();
    ASSERT_GE (modalBefore, 1);

    // No pumping between the steps: the menu's own timers never run, so
    // only the injected input acts on it.
    auto mouse = [] (juce::Component& c, bool down) {
        auto* peer = c.getPeer();
        const auto at = peer->globalToLocal (c.getScreenBounds().getCentre().toFloat());
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };
    mouse (*disabled, true);
    mouse (*disabled, false);
    ASSERT_EQ (modal->getNumModalComponents(), modalBefore) << "a disabled row closed the menu" << window.focusNote();
    mouse (*enabled, true);
    ASSERT_EQ (modal->getNumModalComponents(), modalBefore) << "the press alone chose the row" << window.focusNote();
    mouse (*enabled, false);
    EXPECT_EQ (modal->getNumModalComponents(), modalBefore - 1) << "the release did not choose the row";
    ASSERT_TRUE (pumpUntil ([&] { return ! results.empty(); }, failAfterMs));
    EXPECT_EQ (results, std::vector<int> ({ 3 }));

    MenuItem row ("Copy A to B");
    int w = 0, h = 0;
    row.getIdealSize (w, h);
    EXPECT_EQ (w, 140);
    EXPECT_EQ (h, 20);
    row.setSize (140, 20);
    EXPECT_EQ (row.nameLabel.getBounds(), juce::Rectangle<int> (16, 0, 120, 20));
    EXPECT_TRUE (row.statusLabel.getBounds().isEmpty());
    bool self = true, children = true;
    row.nameLabel.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    ChainMenuItem group ("Pair", {}, nullptr, 1);
    group.getIdealSize (w, h);
    EXPECT_EQ (w, 300);
    group.setSize (300, 20);
    EXPECT_EQ (group.statusLabel.getBounds(), juce::Rectangle<int> (220, 0, 80, 20));
    EXPECT_EQ (group.statusLabel.getText(), "");
    EXPECT_TRUE (group.isEnabled());
}
}
