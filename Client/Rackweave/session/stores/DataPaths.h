#pragma once

#include <juce_core/juce_core.h>

namespace rkw
{
// Where the client's files live. Three base folders (the user's application
// data, the all-users program data and the desktop) each joined with a fixed
// relative layout. RACKWEAVE_USER_DATA and RACKWEAVE_SHARED_DATA replace the
// first two bases, so tests and portable set-ups never touch the real profile.
class DataPaths
{
public:
    enum class Base { user, shared, desktop };

    enum class Item
    {
        userSettings,           // user.xml
        userPresets,            // the user's presets.xml
        factoryPresets,         // the factory presets.xml for all users
        equipmentImagesFolder,  // panel backgrounds and film strips
        thumbsFolder,           // unit thumbnails
        serverBackgroundsFolder,// rack server pictures
        defaultLogFile          // "Tallowmere.txt" on the desktop
    };

    // The relative data folder below the user and all-users bases.
    static constexpr const char* dataFolder = "Application Support/Tallowmere/Rackweave/";

    static juce::File getBaseFolder (Base base);

    // The all-users base of an installed copy: the "share" folder of the first
    // folder above the module (plug-in library or program) that holds the data
    // folder, else the user's ~/.local/share when it holds it, else the share
    // folder of the prefix the build was configured for. A package or a
    // per-user install is so found without any environment variable.
    static juce::File installedSharedBase (const juce::File& module, const juce::File& home,
                                           const juce::File& configuredShare);
    static juce::File get (Item item);

    static juce::File userSettingsFile()        { return get (Item::userSettings); }
    static juce::File userPresetsFile()         { return get (Item::userPresets); }
    static juce::File factoryPresetsFile()      { return get (Item::factoryPresets); }
    static juce::File equipmentImagesFolder()   { return get (Item::equipmentImagesFolder); }
    static juce::File thumbsFolder()            { return get (Item::thumbsFolder); }
    static juce::File serverBackgroundsFolder() { return get (Item::serverBackgroundsFolder); }
    static juce::File defaultLogFile()          { return get (Item::defaultLogFile); }
};
}
