#pragma once

#include <functional>
#include <memory>

namespace boost::asio
{
class io_context;
}

namespace rkw
{
// The end-of-transfer callback of an upload, posted away from the upload's
// own thread. The posted job runs the callback only while the upload that
// posted it still exists and still carries the id it was posted with, so a
// late completion never reaches an owner that has since deleted the upload
// (or itself) or moved on to the next one.
class TransferCompletion
{
public:
    using Callback = std::function<void (int)>;

    explicit TransferCompletion (int transferId);
    ~TransferCompletion();

    // Makes every completion posted so far (and later) a no-op.
    void revoke();

    // To the session's executor when there is one, else to the message thread.
    void postToExecutor (boost::asio::io_context* executor, const Callback& callback) const;
    void postToMessageThread (const Callback& callback) const;

private:
    static void runIfLive (const std::weak_ptr<const int>& token, int transferId, const Callback& callback);

    const int transferId;
    std::shared_ptr<const int> token;
};
}
