#pragma once

#include <string>

namespace rkw::test
{
// Creates fresh temporary user and shared data folders and points
// RACKWEAVE_USER_DATA / RACKWEAVE_SHARED_DATA at them for the process's life.
// Folders already named by the environment are kept (a caller may share a pack).
class TempDataFolders
{
public:
    TempDataFolders();
    ~TempDataFolders();

    const std::string& userFolder() const { return user; }
    const std::string& sharedFolder() const { return shared; }

private:
    std::string root, user, shared;
    bool ownsShared = true;
};
}
