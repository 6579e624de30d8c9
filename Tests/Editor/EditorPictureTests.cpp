// Pictures of the editor as it paints, for a person to look at
// (test-pictures/editor/), with a check that nothing paints blank.
#include "EditorRig.h"
#include "MessagePump.h"
#include "OverlayDialog.h"

#include <gtest/gtest.h>

namespace rkw::test
{
namespace
{
// Pixels that differ from the background colour at the same place.
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int n = 0;
    // Steps of two on both axes sample one pixel in four, so a 500 by 500 area gives at most 250 *
    // 250 = 62500.
    for (int y = area.getY(); y < area.getBottom(); y += 2)
        for (int x = area.getX(); x < area.getRight(); x += 2)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}
}

TEST (EditorPictures, EveryTabAndAnOverlay)
{
    // Standalone and connected; the third option keeps its default, so the tour stays closed until
    // this test shows it.
    EditorRig rig ({ true, true });
    rig.simulator().setCredits (12.5f, 0.0f);
    // The credits reach the session while messages are pumped, so wait for them before the editor
    // is opened and painted.
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (rig.session().getCredits() - 12.5f) < 0.01f; }, 8000));
    auto& editor = rig.open();
    editor.addToDesktop (0);
    editor.setVisible (true);
    rig.tick();
    editor.getConnectionTab().timerCallback();

    const char* names[] = { "connection", "source", "equipment", "bounce", "schedule", "preferences" };
    juce::Image first;
    for (int i = 0; i < 6; ++i)
    {
        editor.getTabs().setCurrentTabIndex (i);
        const auto image = savePicture (editor, juce::String ("tab-") + names[i]);
        // Snapshots are taken at scale 1, so the picture's size is the editor's own.
        ASSERT_EQ (image.getWidth(), 1330);
        ASSERT_EQ (image.getHeight(), 900);
        if (i == 0)
            first = image.createCopy();
    }
    // The CONNECTION and PREFERENCES tabs draw their controls over the background.
    editor.getTabs().setCurrentTabIndex (5);
    const auto prefs = savePicture (editor, "tab-preferences");
    EXPECT_GT (differingPixels (first, prefs, { 100, 100, 500, 500 }), 1000);

    // Back on the tab that `first` shows, so the differences counted below come from the overlay
    // and not from another tab.
    editor.getTabs().setCurrentTabIndex (0);
    showChoice (&editor.getConnectionTab(), "Remove Device",
                "The unit is in use by the chain.  Remove it and every control value it holds?", "Remove", "Cancel", {});
    const auto withOverlay = savePicture (editor, "overlay-choice");
    EXPECT_GT (differingPixels (first, withOverlay, editor.getLocalBounds()), 10000);
    openOverlayDialogs().back()->dismiss();
    flushMessages();

    editor.getTour().setVisible (true);
    savePicture (editor, "tour-step-1");
    // The tour opens on step 1, so five direct presses reach step 6.
    for (int i = 0; i < 5; ++i)
        editor.getTour().buttonClicked (&editor.getTour().getForwardButton());
    savePicture (editor, "tour-step-6");
    editor.getTour().setVisible (false);

    // The rig shares this state with the session's file store; the tick lets the editor notice
    // each change of the flag.
    rig.fileStore().bouncing = true;
    rig.tick();
    savePicture (editor, "bounce-lock");
    rig.fileStore().bouncing = false;
    rig.tick();
}

TEST (EditorPictures, DisconnectedEditor)
{
    EditorRig rig;
    // Stored before the editor opens, so it is built with these log-in details.
    rig.settings().setValue ("password", juce::Base64::toBase64 ("secret12"));
    rig.settings().setValue ("email", "ada@example.org");
    auto& editor = rig.open();
    rig.tick();
    savePicture (editor, "disconnected");
    editor.getTabs().setCurrentTabIndex (5);
    savePicture (editor, "disconnected-preferences");
}
}
