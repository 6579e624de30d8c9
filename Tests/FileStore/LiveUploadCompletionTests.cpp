#include "FakeFileStore.h"
#include "FileStoreRig.h"

#include <gtest/gtest.h>

using namespace rkw;
using namespace rkw::test;

namespace
{
// A file store whose live uploads report their end when the test says.
struct HeldCompletions
{
    std::vector<std::function<void (int)>> callbacks;
};

class CompletionStore : public FakeFileStore
{
public:
    CompletionStore (std::shared_ptr<State> s, std::shared_ptr<HeldCompletions> h) : FakeFileStore (std::move (s)), held (std::move (h)) {}

    std::unique_ptr<LiveUpload> createLiveUpload (double rate, int channels, std::function<void (int)> onComplete) override
    {
        held->callbacks.push_back (std::move (onComplete));
        return FakeFileStore::createLiveUpload (rate, channels, {});
    }

private:
    std::shared_ptr<HeldCompletions> held;
};
}

// The live upload's completion ends the upload it belongs to and no other:
// a completion carrying another id (a stream since replaced) is ignored.
TEST (LiveUploadCompletion, OnlyTheCurrentUploadsIdEndsIt)
{
    auto state = std::make_shared<FakeFileStore::State>();
    auto held = std::make_shared<HeldCompletions>();
    auto options = testOptions();
    options.fileStoreFactory = [state, held] (std::shared_ptr<Sender>, UserSettings&) {
        return std::make_unique<CompletionStore> (state, held);
    };
    MainProcessor processor (std::move (options));
    auto& session = processor.getSession();

    session.startAudioStreamSend();
    ASSERT_EQ (held->callbacks.size(), 1u);
    ASSERT_NE (state->lastUpload.load(), nullptr);
    const int id = state->lastUpload.load()->getTransferId();

    held->callbacks[0] (id + 1);
    EXPECT_TRUE (session.getLiveUploadName().isEmpty());

    held->callbacks[0] (id);
    EXPECT_EQ (session.getLiveUploadName(), "D-test.wav");

    // A second report of the same end finds nothing left to end.
    session.clearLiveUploadName();
    held->callbacks[0] (id);
    EXPECT_TRUE (session.getLiveUploadName().isEmpty());
}
