#pragma once

#include "Envelope.h"
#include "LogCapture.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <vector>

namespace rkw::test
{
// A fresh temporary folder per test, removed afterwards, and the transfer
// log captured while the test runs.
class TransferTest : public ::testing::Test
{
protected:
    explicit TransferTest (const juce::String& folderPrefix) : prefix (folderPrefix) {}

    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile (prefix + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        ASSERT_TRUE (folder.createDirectory());
    }
    void TearDown() override { folder.deleteRecursively(); }

    const juce::String prefix;
    juce::File folder;
    LogCapture log;
};

// The messages of one transfer (its commands and data) out of all a peer got.
inline std::vector<EnvelopePtr> ofTransfer (const std::vector<EnvelopePtr>& all, int transferId)
{
    using Id = ClientAudio::msg_base;
    std::vector<EnvelopePtr> out;
    for (const auto& e : all)
        if ((e->id() == Id::AUDIO_FILE_CMD && e->audio_file_cmd().id() == transferId)
            || (e->id() == Id::AUDIO_FILE_DATA && e->audio_file_data().id() == transferId))
            out.push_back (e);
    return out;
}
}
