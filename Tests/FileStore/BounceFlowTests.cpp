// The simulator's scripted bounce as the client sees it: a held bounce stays
// "bouncing" until it is completed, results in a sub-folder of "Bounces", and
// a cancel that removes a result still rendering there.
#include "FileStoreRig.h"
#include "FileStoreTest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rkw::test
{
using sim::SimAudio;

TEST (FileStoreBounceFlow, AHeldBounceInASubFolderCompletesOnlyWhenReleased)
{
    FileStoreRig rig;
    const auto result = SimAudio::noise (2, 48000, 24, false, 4800, 9);
    rig.server().setBounce (result, 2, 10.0);
    rig.server().setBounceFolder ("Mixes");
    rig.server().setBounceHeld (true);
    ASSERT_TRUE (rig.connectWithTree());

    rig.session().sendStartBounce (48000, 24, 2, 0, 1);
    ASSERT_TRUE (pumpUntil ([&] { return rig.files().isBouncing(); }, failAfterMs));
    const auto node = rig.files().getNode ("Bounces/Mixes/Bounce-1.wav");
    ASSERT_TRUE (node.isValid());
    // Both progress reports arrive; the result stays rendering after them.
    ASSERT_TRUE (pumpUntil (
        [&] {
            const juce::ScopedLock sl (rig.files().getLock());
            return std::abs ((double) node.getProperty ("progress") - 2.0 / 3.0) < 0.011;
        },
        failAfterMs));
    EXPECT_TRUE (rig.files().isBouncing());
    EXPECT_EQ (rig.session().getBounceCompleteCount(), 0);

    rig.server().completeBounce();
    ASSERT_TRUE (pumpUntil ([&] { return rig.session().getBounceCompleteCount() == 1 && ! rig.files().isBouncing(); },
                            failAfterMs));
    rig.files().queueDownloadInto ("Bounces/Mixes/Bounce-1.wav", "Mixes");
    ASSERT_TRUE (rig.waitForIdle());
    EXPECT_TRUE (sameAudio (result, readAudioFile (rig.downloads().getChildFile ("Mixes/Bounce-1.wav"))));
}

TEST (FileStoreBounceFlow, ACancelRemovesAResultStillRenderingInASubFolder)
{
    FileStoreRig rig;
    rig.server().setBounceFolder ("Mixes");
    rig.server().setBounceHeld (true);
    ASSERT_TRUE (rig.connectWithTree());

    rig.session().sendStartBounce (48000, 24, 2, 0, 1);
    ASSERT_TRUE (pumpUntil ([&] { return rig.files().isBouncing(); }, failAfterMs));
    rig.session().sendCancelBounce();
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.files().isBouncing(); }, failAfterMs));
    EXPECT_FALSE (rig.server().hasEntry ("Bounces/Mixes/Bounce-1.wav"));
    EXPECT_TRUE (rig.server().hasEntry ("Bounces/Mixes"));

    // A completion after the cancel finds nothing to finish.
    // The marker's status leaves after anything the completion sent.
    rig.server().completeBounce();
    rig.server().addFile ("Marker.wav", SimAudio::noise (1, 48000, 16, false, 48, 1));
    rig.server().sendStatus();
    ASSERT_TRUE (pumpUntil ([&] { return rig.files().getNode ("Marker.wav").isValid(); }, failAfterMs));
    EXPECT_EQ (rig.session().getBounceCompleteCount(), 0);
}
}
