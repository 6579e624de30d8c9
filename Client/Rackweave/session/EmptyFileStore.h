#pragma once

#include "FileStoreLink.h"

namespace rkw
{
// The file store of a session built without one: it holds nothing, so it
// never bounces and has nothing pending; file messages are logged and
// otherwise ignored, and no live upload can be started.
class EmptyFileStore : public FileStoreLink
{
public:
    void handleMessage (const EnvelopePtr& envelope) override;
    void reset() override {}
    bool isBouncing() const override { return false; }
    bool hasPendingUploads() const override { return false; }
    bool hasPendingDownloads() const override { return false; }
    std::unique_ptr<LiveUpload> createLiveUpload (double, int, std::function<void (int)>) override { return nullptr; }
};
}
