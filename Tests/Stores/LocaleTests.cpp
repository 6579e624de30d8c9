/*
 * Checks that presets and settings are stored the same whatever the decimal separator of the
 * locale. saveAndReload writes both files and reads them back, once in the C locale and once under
 * DecimalCommaLocale, and the test compares the values with the originals and the two sets of
 * files with each other.
 */
#include "DecimalCommaLocale.h"
#include "InMemoryCredentialStore.h"
#include "PresetStore.h"
#include "StoreTestSupport.h"
#include "UserSettings.h"

#include <gtest/gtest.h>

#include <iterator>

using rkw::PresetStore;
using rkw::UserSettings;
using rkw::test::DecimalCommaLocale;
using rkw::test::ScratchFolder;

namespace
{
// Values whose text in a German locale would differ from C: decimals, digit
// grouping above a thousand, exponents, and bits a short text would lose.
const double presetValues[] = { 0.1, 1.0 / 3.0, 0.75, 1234.5678, 48000.0, -2.5e-7, 1e22, static_cast<double> (0.3f) };

struct Stored
{
    // The contents of the two files, not their paths.
    juce::String presetsFile, settingsFile;
    std::vector<double> presetValues;
    int sampleRate = 0;
    juce::String tail;
};

// Saves a unit preset and two real-valued settings into folder, then reads
// them back through fresh instances.
Stored saveAndReload (const juce::File& folder)
{
    const auto factory = folder.getChildFile ("shared/presets.xml");
    const auto user = folder.getChildFile ("user/presets.xml");
    const auto settingsFile = folder.getChildFile ("user/user.xml");
    const UserSettings::DefaultServers servers { "10.0.0.1", "10.0.0.2" };
    {
        // The inner scope destroys these stores before the files are read, so the values below
        // come from disk and not from memory.
        PresetStore presets (factory, user);
        std::vector<PresetStore::Param> params;
        for (size_t i = 0; i < std::size (presetValues); ++i)
            params.push_back ({ static_cast<int> (i), "control " + juce::String (static_cast<int> (i)), presetValues[i] });
        presets.addUnitPreset ("API_5500", "mixed", params);

        UserSettings settings (settingsFile, std::make_shared<rkw::InMemoryCredentialStore>(), servers);
        settings.setValue ("offlineSampleRate", 88200.0);
        settings.setValue ("fileTailSize", 0.25);
    }

    Stored stored;
    stored.presetsFile = rkw::test::readBytes (user);
    stored.settingsFile = rkw::test::readBytes (settingsFile);
    PresetStore presets (factory, user);
    // A preset that is not found leaves the list empty, which then fails the comparison with the
    // expected values.
    if (auto* preset = PresetStore::findEquipPreset (presets.userEquipment, "API_5500", "mixed"))
        for (auto* param : preset->getChildIterator())
            stored.presetValues.push_back (param->getDoubleAttribute ("value"));
    UserSettings settings (settingsFile, std::make_shared<rkw::InMemoryCredentialStore>(), servers);
    stored.sampleRate = settings.getIntValue ("offlineSampleRate");
    stored.tail = settings.getValue ("fileTailSize");
    return stored;
}
}

TEST (DecimalCommaLocale, PresetsAndSettingsAreSavedAndLoadedAsInTheCLocale)
{
    ScratchFolder folder;
    // Each run has its own folder, so the second cannot read what the first saved.
    const auto inC = saveAndReload (folder.child ("c"));
    Stored inGerman;
    {
        // The locale lasts for this block, so saving and loading both happen under it.
        DecimalCommaLocale german;
        if (! german.isActive())
            GTEST_SKIP() << DecimalCommaLocale::name << " is not installed (Tools/setup.sh generates it)";
        inGerman = saveAndReload (folder.child ("de"));
    }

    const std::vector<double> expected (std::begin (presetValues), std::end (presetValues));
    // The cast gives both pointers the same type, without which the list's type could not be
    // deduced.
    for (const Stored* stored : { &inC, static_cast<const Stored*> (&inGerman) })
    {
        const auto where = stored == &inC ? "C locale" : DecimalCommaLocale::name;
        // Compared exactly, so the saved text must keep every bit: 0.3f widened to double is not
        // 0.3.
        EXPECT_EQ (stored->presetValues, expected) << where;
        EXPECT_EQ (stored->sampleRate, 88200) << where;
        EXPECT_EQ (stored->tail, "0.25") << where;
    }
    EXPECT_EQ (inGerman.presetsFile, inC.presetsFile);
    EXPECT_EQ (inGerman.settingsFile, inC.settingsFile);
    // Equal files could still be wrong alike, so one value's text is checked: a decimal point and
    // no grouping.
    EXPECT_TRUE (inC.presetsFile.contains ("value=\"1234.5678\"")) << inC.presetsFile;
}
