// libFuzzer harness for the XML files of the data folders. Byte 0 picks the
// file the rest of the input becomes: 0 user.xml, 1 the user's presets.xml,
// 2 the factory presets.xml, 3 webservice.xml. Whatever a file holds, it is
// read without harm, and what the program writes back reads again: nothing
// stored is lost to a file the program itself made.
#include "BoundedXml.h"
#include "FuzzEnvironment.h"
#include "InMemoryCredentialStore.h"
#include "PresetStore.h"
#include "UserSettings.h"
#include "Utf8Text.h"
#include "WebService.h"

using rkw::fuzz::FuzzEnvironment;

namespace
{
// Each call makes a new credential store, so nothing held there carries over from one opening to
// the next; what a second opening finds has to come from the file.
std::unique_ptr<rkw::UserSettings> openSettings (const juce::File& file)
{
    return std::make_unique<rkw::UserSettings> (file, std::make_shared<rkw::InMemoryCredentialStore>(),
                                                rkw::UserSettings::DefaultServers { "127.0.0.1", "127.0.0.1" });
}

// Looks beside the file for names that start with its own, such as "user.xml.bad-1". A copy left
// by an earlier input would match as well, so the answer means something only because the folders
// are emptied before each input.
bool hasSetAside (const juce::File& file)
{
    return file.getParentDirectory().findChildFiles (juce::File::findFiles, false, file.getFileName() + ".bad-*").size() > 0;
}

void userSettings (const juce::File& folder, const juce::MemoryBlock& bytes)
{
    const auto file = folder.getChildFile ("user.xml");
    file.replaceWithData (bytes.getData(), bytes.getSize());
    // Judged from the input bytes before the settings are opened, because the file is rewritten
    // later and no longer shows what was given.
    const bool readable = rkw::BoundedXml::parse (rkw::Utf8Text::fromBytes (bytes.getData(), bytes.getSize())) != nullptr;
    {
        // The block ends this object's life before the file is read back, so the checks below
        // judge what reached the disk and not what is held in memory.
        auto settings = openSettings (file);
        // The results of these reads are not compared with anything: the input decides them, and
        // they only have to return without harm.
        settings->getDelayMs();
        settings->getFormat();
        settings->getUserTimeoutSeconds();
        settings->isStudioServer();
        settings->getSelectedServer();
        settings->getValue ("password");
        for (const auto& entry : settings->getServerEntries())
            settings->getWatchList (entry.name);
        settings->addToWatchList ("Tallowmere", 7, "Fuzz Unit");
    }
    // Empty input is left out, since it fails to parse too but holds nothing worth keeping.
    if (! readable && bytes.getSize() > 0)
        FuzzEnvironment::require (hasSetAside (file), "an unreadable user.xml is kept aside");

    const auto written = rkw::BoundedXml::parse (rkw::Utf8Text::fromFile (file));
    FuzzEnvironment::require (written != nullptr, "the rewritten user.xml reads again");
    // The input may bring watch-list entries of its own, so the added one is searched for among
    // them instead of comparing the whole list.
    bool watched = false;
    for (const auto& [id, name] : openSettings (file)->getWatchList ("Tallowmere"))
        watched = watched || (id == 7 && name == "Fuzz Unit");
    FuzzEnvironment::require (watched, "a watch-list entry survives the next start");
}

// Puts the input in place of one of the two preset files; the other does not exist at first, as
// the folder starts empty. Both cases then go through the same lookups and the same save of a user
// preset.
void presets (const juce::File& folder, const juce::MemoryBlock& bytes, bool factory)
{
    const auto factoryFile = folder.getChildFile ("factory").getChildFile ("presets.xml");
    const auto userFile = folder.getChildFile ("presets.xml");
    // The "factory" folder has to exist before a file can be written into it.
    factoryFile.getParentDirectory().createDirectory();
    (factory ? factoryFile : userFile).replaceWithData (bytes.getData(), bytes.getSize());
    const bool readable = rkw::BoundedXml::parse (rkw::Utf8Text::fromBytes (bytes.getData(), bytes.getSize())) != nullptr;
    {
        rkw::PresetStore store (factoryFile, userFile);
        for (auto* equipment : { store.factoryEquipment, store.userEquipment })
        {
            // The names come from the file, so they may be empty or repeated; each is looked up
            // just as it was read.
            juce::StringArray models;
            for (auto* equip : equipment->getChildIterator())
                models.add (equip->getStringAttribute ("name"));
            for (const auto& model : models)
                for (const auto& name : rkw::PresetStore::getPresetNames (equipment, model))
                    rkw::PresetStore::findEquipPreset (equipment, model, name);
        }
        rkw::PresetStore::findPreset (store.userRackPresets, "Fuzz Chain");
        rkw::PresetStore::findPreset (store.factoryRackPresets, "Fuzz Chain");
        store.selectServer ("Dunmarrow");
        store.selectServer ({});
        store.addUnitPreset ("FuzzModel", "Fuzz Preset", { { 0, "Gain", 0.25 }, { 1, "Freq", 0.5 } });
    }
    // Only the user's file is expected to be set aside; an unreadable factory file carries no such
    // demand.
    if (! factory && ! readable && bytes.getSize() > 0)
        FuzzEnvironment::require (hasSetAside (userFile), "an unreadable presets.xml is kept aside");

    rkw::PresetStore again (factoryFile, userFile);
    // The preset was added while the empty server name was selected, and is looked up here with
    // another one selected, so it must be found whichever server is chosen.
    again.selectServer ("Dunmarrow");
    FuzzEnvironment::require (rkw::PresetStore::findEquipPreset (again.userEquipment, "FuzzModel", "Fuzz Preset") != nullptr,
                              "a saved unit preset reads again");
}

// Takes no folder because fromEnvironment() accepts no path: the input has to lie where
// userConfigFile() points.
void webService (const juce::MemoryBlock& bytes)
{
    const auto file = rkw::WebServiceConfig::userConfigFile();
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.getData(), bytes.getSize());
    const auto config = rkw::WebServiceConfig::fromEnvironment();
    FuzzEnvironment::require (config.baseUrl.isEmpty() || config.baseUrl.endsWithChar ('/'), "a base address ends with /");
    juce::String reason;
    // Either verdict on the address is fine; only a refusal that leaves the reason empty fails.
    if (! rkw::WebServiceConfig::isAcceptableAddress (config.baseUrl, reason))
        FuzzEnvironment::require (reason.isNotEmpty(), "a refused address says why");
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzEnvironment::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Without a first byte there is no file to pick, and size - 1 below would wrap around.
    if (size == 0)
        return 0;
    // Must come before scratchFolder(), whose folder lies below the user data folder emptied here.
    FuzzEnvironment::clearDataFolders();
    const juce::MemoryBlock bytes (data + 1, size - 1);
    const auto folder = FuzzEnvironment::scratchFolder ("files");
    // The remainder makes every byte a valid choice: 6 gives 2, the factory presets, and 7 gives
    // 3, which falls to the default.
    switch (data[0] % 4)
    {
        case 0: userSettings (folder, bytes); break;
        case 1: presets (folder, bytes, false); break;
        case 2: presets (folder, bytes, true); break;
        default: webService (bytes); break;
    }
    return 0;
}
