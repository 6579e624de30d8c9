#include "FuzzEnvironment.h"

#include "TempDataFolders.h"

#include <juce_events/juce_events.h>
#include <zita-resampler/resampler.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <tuple>

#include <unistd.h>

namespace juce
{
// JUCE's Linux message loop step (the product never runs modal loops).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace rkw::fuzz
{
namespace
{
class SilentLogger : public juce::Logger
{
    void logMessage (const juce::String&) override {}
};

struct Environment
{
    Environment()
    {
        // Nothing may reach a desktop keyring, a session bus or a configured web site.
        for (const char* name : { "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "RACKWEAVE_WEB_URL",
                                  "RACKWEAVE_WEB_CREDENTIAL", "RACKWEAVE_SHARED_DATA" })
            ::unsetenv (name);
        // The data folders go to memory where the system has a folder there:
        // the product syncs every file it writes, which on a disk costs an
        // input of the data-file harnesses some milliseconds.
        if (::access ("/dev/shm", W_OK | X_OK) == 0)
            ::setenv ("TMPDIR", "/dev/shm", 1);
        folders = std::make_unique<test::TempDataFolders>();
        // JUCE stays up until the process ends: its own statics go at exit
        // in an order a shutdown from here could not follow.
        juce::initialiseJuce_GUI();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        juce::Logger::setCurrentLogger (&logger);
    }

    ~Environment()
    {
        if (juce::Logger::getCurrentLogger() == &logger)
            juce::Logger::setCurrentLogger (nullptr);
    }

    std::unique_ptr<test::TempDataFolders> folders;
    SilentLogger logger;
};

Environment& environment()
{
    static Environment e;
    return e;
}

juce::File folderOf (const std::string& path)
{
    return juce::File (juce::String::fromUTF8 (path.c_str()));
}

// The standard library's walk: the framework's, with its wildcard matching
// for every entry, cost the data-file harness a tenth of each input.
void recreate (const juce::File& folder)
{
    const std::filesystem::path path (folder.getFullPathName().toStdString());
    std::error_code ignored;
    std::filesystem::remove_all (path, ignored);
    std::filesystem::create_directories (path, ignored);
}
}

void FuzzEnvironment::start()
{
    environment();
}

juce::File FuzzEnvironment::userFolder()
{
    return folderOf (environment().folders->userFolder());
}

juce::File FuzzEnvironment::sharedFolder()
{
    return folderOf (environment().folders->sharedFolder());
}

void FuzzEnvironment::clearDataFolders()
{
    recreate (userFolder());
    recreate (sharedFolder());
}

juce::File FuzzEnvironment::scratchFolder (const juce::String& name)
{
    const auto folder = userFolder().getChildFile (name);
    recreate (folder);
    return folder;
}

void FuzzEnvironment::silenceLog()
{
    juce::Logger::setCurrentLogger (&environment().logger);
}

void FuzzEnvironment::dispatchMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

void FuzzEnvironment::require (bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf (stderr, "property broken: %s\n", what);
    std::abort();
}

void FuzzEnvironment::keepConverterTables (double fromRate, double toRate, int halfFilterLength)
{
    // Links build a converter for equal rates too.
    if (fromRate < 1.0 || toRate < 1.0)
        return;
    static std::map<std::tuple<int, int, int>, std::unique_ptr<Resampler>> keepers;
    auto& keeper = keepers[{ int (fromRate), int (toRate), halfFilterLength }];
    if (keeper != nullptr)
        return;
    keeper = std::make_unique<Resampler>();
    keeper->setup (unsigned (fromRate), unsigned (toRate), 1, unsigned (halfFilterLength));
}

// Coverage is clang's alone to leave out.
#if defined(__clang__)
__attribute__ ((no_sanitize ("coverage")))
#endif
bool FuzzEnvironment::allFiniteWithin (const float* samples, std::size_t count, float bound) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        if (! (std::isfinite (samples[i]) && std::abs (samples[i]) <= bound))
            return false;
    return true;
}
}
