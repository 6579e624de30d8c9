/*
 * Walks the guided tour of a real editor and checks, step by step, which tab it opens, where it
 * sits and which buttons it allows. Steps are taken by calling buttonClicked directly, which acts
 * at once; triggerClick is used where a disabled button has to refuse the click. Step 4 is a gate
 * that only a connection opens. Whether the tour shows at all is kept in the "showWizard" setting,
 * which outlives the editor.
 */
#include "EditorRig.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

namespace rkw::test
{
TEST (Tour, WaitsAtTheConnectStepUntilConnected)
{
    EditorRig rig ({ false, false, true });
    // A stored tab other than the first shows that the tour decides: the editor opens on tab 0
    // although 5 was saved.
    rig.settings().setValueWithoutSaving ("tab", 5);
    auto& editor = rig.open();
    auto& tour = editor.getTour();
    ASSERT_TRUE (tour.isVisible());
    EXPECT_EQ (tour.getCurrentStep(), 0);
    EXPECT_EQ (editor.getTabs().getCurrentTabIndex(), 0);
    EXPECT_EQ (tour.getStepCounter().getText(), "Step 1 of 14");
    EXPECT_FALSE (tour.getBackButton().isEnabled());
    EXPECT_TRUE (tour.getLink().isVisible());
    EXPECT_EQ (tour.getLink().getButtonText(), "Online Support");
    EXPECT_TRUE (WebLinkButton::isOpenable (juce::URL (tour.getLink().getAddress()))) << tour.getLink().getAddress();
    // Only what may be handed to the browser counts as openable: a file URL is refused, and so is
    // a web address with a blank in it.
    EXPECT_FALSE (WebLinkButton::isOpenable (juce::URL ("file:///etc/passwd")));
    EXPECT_FALSE (WebLinkButton::isOpenable (juce::URL ("https://example.org/a b")));
    EXPECT_EQ (tour.getBounds(), juce::Rectangle<int> (25, 50, 350, 180));

    for (int i = 0; i < 4; ++i)
        tour.buttonClicked (&tour.getForwardButton());
    EXPECT_EQ (tour.getCurrentStep(), 4);
    EXPECT_EQ (tour.getLink().getButtonText(), "Video Tutorial");
    EXPECT_FALSE (tour.getForwardButton().isEnabled());
    // The click is posted, so the messages are flushed before the check. Without that the step
    // would still be 4 simply because nothing had run yet.
    tour.getForwardButton().triggerClick();
    flushMessages();
    EXPECT_EQ (tour.getCurrentStep(), 4);

    // Connecting moves the tour on to EQUIPMENT by itself.
    ASSERT_TRUE (rig.connect());
    EXPECT_EQ (tour.getCurrentStep(), 5);
    EXPECT_EQ (editor.getTabs().getCurrentTabIndex(), 2);
    // The text is compared with the step table itself, so rewording a step needs no change here.
    EXPECT_EQ (tour.getStepText().getText(), WizardComp::stepTable()[5].text);
    EXPECT_FALSE (tour.getLink().isVisible());

    // Elsewhere "server connected" only refreshes the step.
    tour.actionListenerCallback (rkw::Session::serverConnectedMessage);
    EXPECT_EQ (tour.getCurrentStep(), 5);
}

TEST (Tour, EveryStepShowsItsTabAndDoneClosesIt)
{
    EditorRig rig ({ false, true, true });
    auto& editor = rig.open();
    auto& tour = editor.getTour();
    // One entry for each step, in order: steps 0 to 4 stay on tab 0, steps 5 to 10 on tab 2, and
    // the last three visit tabs 1, 3 and 4. A step added to the table needs its entry here, or the
    // loop reads past the end.
    const int tabsByStep[] = { 0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 1, 3, 4 };
    for (int s = 0; s < WizardComp::numSteps; ++s)
    {
        EXPECT_EQ (tour.getCurrentStep(), s);
        EXPECT_EQ (editor.getTabs().getCurrentTabIndex(), tabsByStep[s]) << s;
        const auto& step = WizardComp::stepTable()[s];
        // The table gives the centre of the panel, not its corner, so a step keeps its place when
        // the panel's size changes.
        EXPECT_EQ (tour.getBounds().getCentre(), juce::Point<int> (step.centreX, step.centreY)) << s;
        if (s < WizardComp::numSteps - 1)
            tour.buttonClicked (&tour.getForwardButton());
    }
    EXPECT_EQ (tour.getForwardButton().getButtonText(), "Done");
    EXPECT_FALSE (tour.getLink().isVisible());
    // One step back and forward again shows that "Done" belongs to the last step and does not
    // stick to the button.
    tour.buttonClicked (&tour.getBackButton());
    EXPECT_EQ (tour.getForwardButton().getButtonText(), ">>");
    tour.buttonClicked (&tour.getForwardButton());

    // The same button that advanced the tour closes it here, which is why the loop above does not
    // press it on the last step.
    tour.buttonClicked (&tour.getForwardButton());
    EXPECT_FALSE (tour.isVisible());
    EXPECT_EQ (rig.settings().getValue ("showWizard"), "no");

    // "Tour" restarts it at step 0; clicking it again while open keeps the step.
    editor.buttonClicked (&editor.getTourButton());
    EXPECT_TRUE (tour.isVisible());
    EXPECT_EQ (tour.getCurrentStep(), 0);
    for (int i = 0; i < 7; ++i)
        tour.buttonClicked (&tour.getForwardButton());
    editor.buttonClicked (&editor.getTourButton());
    EXPECT_EQ (tour.getCurrentStep(), 7);

    // The close button hides it too, and stores "no".
    rig.settings().setValue ("showWizard", "yes");
    // The setting was put back to "yes" just before, so the "no" below can only come from this
    // button.
    tour.buttonClicked (&tour.getCloseButton());
    EXPECT_FALSE (tour.isVisible());
    EXPECT_EQ (rig.settings().getValue ("showWizard"), "no");

    // A new editor with "no" keeps it hidden.
    rig.close();
    EXPECT_FALSE (rig.open().getTour().isVisible());
}

TEST (Tour, TextsKeepTheirDoubleBlanks)
{
    const auto* steps = WizardComp::stepTable();
    // Compared literally, because the two blanks after a full stop and the trailing blank of step
    // 13 are easily lost in an edit.
    EXPECT_TRUE (steps[0].text.startsWith ("Welcome to Tallowmere - your connection to real analog gear in the cloud.  This"));
    EXPECT_TRUE (steps[4].text.endsWith ("Connect now to establish your streaming connection to the server."));
    EXPECT_TRUE (steps[13].text.endsWith ("drag in the schedule to create the reservation. "));
    // Indexed by the arrow value, so a value of 5 or more would write outside the array. The four
    // expected counts add up to 14, one for each step, which leaves the fifth slot at 0.
    int arrows[5] = {};
    for (int i = 0; i < WizardComp::numSteps; ++i)
        ++arrows[steps[i].arrow];
    EXPECT_EQ (arrows[TourStep::none], 4);
    EXPECT_EQ (arrows[TourStep::up], 6);
    EXPECT_EQ (arrows[TourStep::down], 3);
    EXPECT_EQ (arrows[TourStep::left], 1);
}
}
