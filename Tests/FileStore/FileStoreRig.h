#pragma once

#include "CFSMgr.h"
#include "SessionRig.h"
#include "SimAudio.h"
#include "TransferTestSupport.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace rkw::test
{
// A temporary folder made before the session reads its settings.
struct TempFolder
{
    TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("rkw-fs-e2e-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())))
    {
        folder.getChildFile ("dl").createDirectory();
    }
    ~TempFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

inline SessionOptions withFileStore()
{
    auto options = testOptions();
    options.fileStoreFactory = [] (std::shared_ptr<Sender> sender, UserSettings& settings) {
        return std::make_unique<CFSMgr> (std::move (sender), &settings);
    };
    return options;
}

// The session with its real file store against the simulator's file store;
// downloads go to the folder "dl" of a temporary folder.
struct FileStoreRig : TempFolder, SessionRig
{
    explicit FileStoreRig (SessionOptions options = withFileStore())
        : SessionRig (48000.0,
                      { { "delaySize", 2 }, { "format", 2 }, { "enableIdleTimeout", "no" },
                        { "recorderWavDir", TempFolder::folder.getChildFile ("dl").getFullPathName() } },
                      {}, std::move (options))
    {
    }

    CFSMgr& files() { return dynamic_cast<CFSMgr&> (session().getFileStore()); }
    sim::SimFileStore& server() { return simulator->fileStore(); }
    juce::File downloads() const { return folder.getChildFile ("dl"); }

    // Connected, with the server's first tree in the mirror.
    bool connectWithTree()
    {
        return connect() && pumpUntil ([&] { return files().getTree().isValid(); }, 5000);
    }

    bool waitForIdle (int timeoutMs = 20000)
    {
        return pumpUntil ([&] { return ! files().hasPendingDownloads() && ! files().hasPendingUploads(); }, timeoutMs);
    }
};

// The simulator's audio and a decoded file hold the same samples.
inline bool sameAudio (const sim::SimAudio& source, const DecodedAudio& file)
{
    return source.numChannels == file.numChannels && source.isFloat == file.isFloat
        && source.bitsPerSample == file.bitsPerSample && (double) source.sampleRate == file.sampleRate
        && source.interleaved == file.interleaved;
}
}
