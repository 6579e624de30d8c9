#include "DataPaths.h"

#include <cstdlib>
#include <filesystem>

#ifndef RKW_CONFIGURED_SHARE_DIR
#define RKW_CONFIGURED_SHARE_DIR "/usr/local/share"
#endif

namespace rkw
{
namespace
{
struct Layout
{
    DataPaths::Item item;
    DataPaths::Base base;
    bool belowDataFolder;
    const char* relative;
};

// Every file and folder of the client, by base folder.
constexpr Layout layout[] = {
    { DataPaths::Item::userSettings,            DataPaths::Base::user,    true,  "user.xml" },
    { DataPaths::Item::userPresets,             DataPaths::Base::user,    true,  "presets.xml" },
    { DataPaths::Item::factoryPresets,          DataPaths::Base::shared,  true,  "presets.xml" },
    { DataPaths::Item::equipmentImagesFolder,   DataPaths::Base::shared,  true,  "Images/Equipment/" },
    { DataPaths::Item::thumbsFolder,            DataPaths::Base::shared,  true,  "Images/Thumbs/" },
    { DataPaths::Item::serverBackgroundsFolder, DataPaths::Base::shared,  true,  "Images/Servers/Backgrounds/" },
    { DataPaths::Item::defaultLogFile,          DataPaths::Base::desktop, false, "Tallowmere.txt" },
};

juce::File fromEnvironment (const char* name)
{
    const char* value = std::getenv (name);
    if (value == nullptr || *value == 0)
        return {};
    const juce::String path = juce::String::fromUTF8 (value);
    // A relative override would depend on the host's working folder.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

juce::File firstUsable (std::initializer_list<juce::File> candidates)
{
    for (auto& f : candidates)
        if (f != juce::File())
            return f;
    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}

bool holdsDataFolder (const juce::File& share)
{
    return share.getChildFile (DataPaths::dataFolder).isDirectory();
}

// The library or program this code runs in, with links resolved, so that a
// plug-in linked into ~/.vst3 from an install elsewhere finds that install.
juce::File runningModule()
{
    const auto module = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    std::error_code error;
    const auto real = std::filesystem::canonical (module.getFullPathName().toStdString(), error);
    return error ? module : juce::File (juce::String::fromUTF8 (real.c_str()));
}
}

juce::File DataPaths::installedSharedBase (const juce::File& module, const juce::File& home,
                                           const juce::File& configuredShare)
{
    for (auto folder = module.getParentDirectory();; folder = folder.getParentDirectory())
    {
        if (holdsDataFolder (folder.getChildFile ("share")))
            return folder.getChildFile ("share");
        if (folder.isRoot() || folder.getParentDirectory() == folder)
            break;
    }
    const auto userShare = home.getChildFile (".local/share");
    if (home != juce::File() && holdsDataFolder (userShare))
        return userShare;
    return configuredShare;
}

juce::File DataPaths::getBaseFolder (Base base)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    switch (base)
    {
        case Base::user:
            return firstUsable ({ fromEnvironment ("RACKWEAVE_USER_DATA"),
                                  juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory), home });
        case Base::shared:
        {
            // JUCE maps the common application data to /opt on Linux, which is no place for data:
            // the install's own share folder holds it. The module does not move, so it is looked for once.
            static const juce::File installed =
                installedSharedBase (runningModule(), home, juce::File (RKW_CONFIGURED_SHARE_DIR));
            return firstUsable ({ fromEnvironment ("RACKWEAVE_SHARED_DATA"), installed });
        }
        case Base::desktop:
            return firstUsable ({ juce::File::getSpecialLocation (juce::File::userDesktopDirectory), home });
    }
    return firstUsable ({ home });
}

juce::File DataPaths::get (Item item)
{
    for (auto& entry : layout)
    {
        if (entry.item != item)
            continue;
        const auto base = getBaseFolder (entry.base);
        const juce::String relative = juce::String (entry.belowDataFolder ? dataFolder : "") + entry.relative;
        return base.getChildFile (relative);
    }
    jassertfalse;
    return {};
}
}
