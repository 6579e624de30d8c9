/*
 * Builds the surroundings for a measuring run and removes them afterwards. makeFolders runs first,
 * as the initialiser of root, so both folder variables are set before juceInit or any later code
 * can read them. The destructor's body runs while JUCE is still up, since members go after it.
 */
#include "BenchEnvironment.h"
#include "MessagePump.h"

#include "UserSettings.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace rkw::bench
{
namespace
{
std::string makeFolders()
{
    const auto base = fs::temp_directory_path() / ("rackweave-bench-" + std::to_string (::getpid()));
    fs::create_directories (base / "user");
    fs::create_directories (base / "shared");
    // A caller may point the programs at folders of its own.
    if (std::getenv ("RACKWEAVE_USER_DATA") == nullptr)
        ::setenv ("RACKWEAVE_USER_DATA", (base / "user").c_str(), 1);
    if (std::getenv ("RACKWEAVE_SHARED_DATA") == nullptr)
        ::setenv ("RACKWEAVE_SHARED_DATA", (base / "shared").c_str(), 1);
    return base.string();
}
}

BenchEnvironment::BenchEnvironment() : root (makeFolders())
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

BenchEnvironment::~BenchEnvironment()
{
    // Work still queued may touch the folder, so it gets 50 ms to run before the removal.
    rkw::test::pumpFor (50);
    std::error_code ec;
    // With an error_code, remove_all reports failure instead of throwing out of a destructor.
    if (std::getenv ("RACKWEAVE_KEEP_BENCH_DATA") == nullptr)
        fs::remove_all (root, ec);
}

void BenchEnvironment::writeUserSettings (const std::vector<std::pair<juce::String, juce::String>>& values)
{
    UserSettings settings;
    for (const auto& [name, value] : values)
        settings.setValue (name, value);
    settings.save();
}

}
