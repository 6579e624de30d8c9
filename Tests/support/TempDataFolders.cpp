/*
 * Builds the folders under one root named after the process id, so programs running side by side
 * don't share it, and publishes them through the environment. The user variable is overwritten
 * even if already set.
 */
#include "TempDataFolders.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace rkw::test
{
TempDataFolders::TempDataFolders()
{
    auto base = fs::temp_directory_path() / ("rackweave-test-" + std::to_string (::getpid()));
    fs::create_directories (base);
    root = base.string();
    user = (base / "user").string();
    fs::create_directories (user);
    ::setenv ("RACKWEAVE_USER_DATA", user.c_str(), 1);

    if (const char* existing = std::getenv ("RACKWEAVE_SHARED_DATA"); existing != nullptr && *existing != 0)
    {
        shared = existing;
        ownsShared = false;
    }
    else
    {
        shared = (base / "shared").string();
        fs::create_directories (shared);
        ::setenv ("RACKWEAVE_SHARED_DATA", shared.c_str(), 1);
    }
}

TempDataFolders::~TempDataFolders()
{
    // With an error code, remove_all reports failure without throwing out of the destructor.
    std::error_code ec;
    if (std::getenv ("RACKWEAVE_KEEP_TEST_DATA") == nullptr)
        fs::remove_all (root, ec);
}
}
