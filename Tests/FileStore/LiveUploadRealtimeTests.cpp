#include "AllocationCounter.h"
#include "FileStoreRig.h"

#include <gtest/gtest.h>

using namespace rkw;
using namespace rkw::test;
using rkw::bench::AllocationCounter;

namespace
{
constexpr std::int64_t countFrom = 24000, playFrom = 48000, playTo = 120000, transitionFrames = 1024;

struct Run
{
    bool disturbed = false;   // the session saw the host's audio stall
    std::int64_t allocations = 0, bytes = 0;
};

// One run: streaming, then the live upload is started, the transport plays
// and stops. Allocations of the audio thread are counted in the steady
// blocks: before the transport starts (the upload waiting for its start)
// and while it plays (every block pushed into the upload). The blocks where
// the transport starts and stops are the session's transitions, left out.
Run measure (FileStoreRig& rig)
{
    Run run;
    AudioDriver driver (*rig.processor, 2);
    driver.beforeBlock = [&] (std::int64_t t) {
        rig.playHead.position = t;
        rig.playHead.playing = t >= playFrom && t < playTo;
        const bool steady = (t >= countFrom && t < playFrom) || (t >= playFrom + transitionFrames && t < playTo);
        AllocationCounter::countThisThread (steady);
    };
    AllocationCounter::resetCounted();
    driver.start ({ 512 }, 48000.0, 168000);
    EXPECT_TRUE (pumpUntil ([&] { return driver.samplesDone() >= 12000; }, 10000));
    rig.session().startAudioStreamSend();
    EXPECT_TRUE (pumpUntil ([&] { return driver.finished(); }, 30000));
    driver.stop();
    run.allocations = AllocationCounter::countedAllocations();
    run.bytes = AllocationCounter::countedBytes();
    run.disturbed = rig.log->containsPrefix ("audio pause");
    return run;
}
}

// The host streams through the session while its audio is uploaded live to
// the file store, and the audio thread allocates nothing on its steady path.
// A run in which the machine stalled the host's audio thread long enough
// for the session to see a pause (and restart its stream) is repeated.
TEST (LiveUploadRealtime, TheAudioThreadAllocatesNothingWhileUploading)
{
    if (! AllocationCounter::isActive())
        GTEST_SKIP() << "this build keeps its own allocator";

    for (int attempt = 0; attempt < 4; ++attempt)
    {
        FileStoreRig rig;
        ASSERT_TRUE (rig.connectWithTree());
        const auto run = measure (rig);
        if (run.disturbed)
            continue;

        EXPECT_EQ (run.allocations, 0) << run.bytes << " bytes";

        // The recording reached the server whole and the session let it go.
        ASSERT_TRUE (pumpUntil ([&] {
            const auto uploads = rig.server().uploads();
            return ! uploads.empty() && uploads[0].completed;
        }, 20000));
        const auto upload = rig.server().uploads()[0];
        EXPECT_EQ (upload.error, "");
        EXPECT_TRUE (upload.audio.isFloat);
        EXPECT_GE (upload.audio.frames(), playTo - playFrom - 2048);
        EXPECT_TRUE (pumpUntil ([&] { return rig.session().getLiveUploadName().isNotEmpty(); }, 10000));
        EXPECT_EQ (rig.session().getLiveUploadName(), juce::String (upload.path));
        return;
    }
    FAIL() << "the host's audio thread was stalled in every run";
}
