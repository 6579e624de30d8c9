/*
 * Ties an upload's end callback to the life of the object that posts it. A posted job keeps a weak
 * reference to the token, and locks and compares it on the target thread before calling back.
 */
#include "TransferCompletion.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <juce_events/juce_events.h>

namespace rkw
{
TransferCompletion::TransferCompletion (int id)
    : transferId (id), token (std::make_shared<const int> (id))
{
}

TransferCompletion::~TransferCompletion()
{
    revoke();
}

void TransferCompletion::revoke()
{
    // Jobs posted after this get an empty weak pointer, which never locks, so they do nothing.
    token.reset();
}

void TransferCompletion::runIfLive (const std::weak_ptr<const int>& weak, int id, const Callback& callback)
{
    const auto live = weak.lock();
    if (live == nullptr || *live != id)
        return;
    callback (id);
}

void TransferCompletion::postToExecutor (boost::asio::io_context* executor, const Callback& callback) const
{
    if (! callback)
        return;
    if (executor == nullptr)
    {
        postToMessageThread (callback);
        return;
    }
    std::weak_ptr<const int> weak = token;
    // The job copies the id and the callback but not this, so it may outlive the object.
    boost::asio::post (*executor, [weak, id = transferId, callback] { runIfLive (weak, id, callback); });
}

void TransferCompletion::postToMessageThread (const Callback& callback) const
{
    if (! callback)
        return;
    std::weak_ptr<const int> weak = token;
    juce::MessageManager::callAsync ([weak, id = transferId, callback] { runIfLive (weak, id, callback); });
}
}
