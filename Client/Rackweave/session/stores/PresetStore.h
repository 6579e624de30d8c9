#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace rkw
{
// The two presets.xml documents: the factory presets of the all-users folder
// (only read) and the user's own. Each has, per rack server, a "Server" with
// its chain presets ("RackPresets") and, for all servers, the unit presets
// ("Equipment"). Elements are handed out as raw pointers into the documents;
// selectServer replaces both documents, so whoever holds element pointers
// holds getLock() while using them, and selectServer takes it too.
class PresetStore
{
public:
    struct Param
    {
        int id;
        juce::String name;
        double value;
    };

    static constexpr const char* defaultServerName = "Tallowmere";
    static constexpr int maxParamNameLength = 100;

    // The files of the data folders.
    PresetStore();
    PresetStore (const juce::File& factoryFile, const juce::File& userFile);

    // Loads both documents and selects the server's section; an empty name
    // keeps the selected server and re-reads the user file only.
    void selectServer (const juce::String& serverName);

    void setCurrentPreset (const juce::XmlElement* preset);
    static juce::XmlElement* findPreset (juce::XmlElement* element, const juce::String& name);
    static juce::XmlElement* getEquipElement (juce::XmlElement* equipment, const juce::String& model);
    static juce::StringArray getPresetNames (juce::XmlElement* equipment, const juce::String& model);
    static juce::XmlElement* findEquipPreset (juce::XmlElement* equipment, const juce::String& model, const juce::String& presetName);

    // Writes the user document through a temporary file and a rename; a
    // failure is logged and the document stays as it is in memory.
    bool saveUserDocument();

    // Unit presets of the user document; both end with a save.
    // A name already in use is added once more: loading by name takes the first.
    juce::XmlElement* addUnitPreset (const juce::String& model, const juce::String& presetName, const std::vector<Param>& params);
    bool deleteUnitPreset (const juce::String& model, const juce::String& presetName);
    // Appends a child to a "RackPresets" or "Category" element (tag "Category"
    // or "Preset"); none when a child of parent already has the name.
    // Nothing is written: the caller fills a preset first, then saves.
    static juce::XmlElement* addNamedChild (juce::XmlElement* parent, const juce::String& tag, const juce::String& name);
    // Removes the first child of parent with the name and clears the current preset.
    bool deleteNamedChild (juce::XmlElement* parent, const juce::String& name);
    // Appends one "PARAM" per parameter, names cut to 100 characters.
    static void appendParams (juce::XmlElement& target, const std::vector<Param>& params);

    juce::CriticalSection& getLock() { return lock; }

    juce::String serverName;
    juce::File factoryFile;
    std::unique_ptr<juce::XmlElement> factoryDocument;
    juce::XmlElement* factoryServer = nullptr;
    juce::XmlElement* factoryRackPresets = nullptr;
    juce::XmlElement* factoryEquipment = nullptr;
    juce::File userFile;
    std::unique_ptr<juce::XmlElement> userDocument;
    juce::XmlElement* userServer = nullptr;
    juce::XmlElement* userRackPresets = nullptr;
    juce::XmlElement* userEquipment = nullptr;
    juce::String currentPresetName;

private:
    struct Section
    {
        juce::XmlElement* server;
        juce::XmlElement* rackPresets;
        juce::XmlElement* equipment;
    };

    std::unique_ptr<juce::XmlElement> loadDocument (const juce::File& file, bool mayMoveAside);
    Section selectSection (juce::XmlElement& root) const;

    juce::CriticalSection lock;
};
}
