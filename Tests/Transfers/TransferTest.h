#pragma once

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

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
}
