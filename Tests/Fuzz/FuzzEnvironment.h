#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>

namespace rkw::fuzz
{
// What every harness of the application libraries shares: private data
// folders (RACKWEAVE_USER_DATA / RACKWEAVE_SHARED_DATA, set once before
// anything reads them), JUCE's message manager on the calling thread, no
// credential service, no web configuration from the environment and a log
// that writes nothing.
class FuzzEnvironment
{
public:
    // Idempotent; call from LLVMFuzzerInitialize (or before the first input).
    static void start();

    // Empties both data folders, so that no input sees files an earlier one wrote.
    static void clearDataFolders();
    static juce::File userFolder();
    static juce::File sharedFolder();
    // A fresh, empty folder below the user data folder.
    static juce::File scratchFolder (const juce::String& name);

    // Puts the silent logger back (a session installs its own and clears it).
    static void silenceLog();

    // Runs whatever the message thread has queued, until the queue is empty.
    static void dispatchMessages();

    // Aborts with the text when the condition does not hold: a property of
    // the code under test was broken.
    static void require (bool condition, const char* what);

    // Keeps the sample-rate converter's filter tables for a conversion alive
    // until the process ends. The tables are shared while any converter of
    // that ratio lives and rebuilt (sines and cosines for every tap) when the
    // last one goes, which a harness that builds its converters anew for
    // each input would otherwise pay every time.
    static void keepConverterTables (double fromRate, double toRate, int halfFilterLength);

    // Whether every sample is finite and no larger than bound. The loop is
    // kept out of the coverage tracing: its comparison per sample tells the
    // fuzzer nothing and cost the audio harnesses a fifth of each input.
    static bool allFiniteWithin (const float* samples, std::size_t count, float bound) noexcept;
};
}
