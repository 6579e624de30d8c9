/*
 * Holds the factory and user preset documents as XML trees in memory, with pointers to the chosen
 * server, its rack presets and the equipment section of each. selectServer loads the trees and
 * sets those pointers; lookups and edits then work directly on the elements. Unit preset edits and
 * deleteNamedChild write the whole user document back through saveUserDocument, while the factory
 * file is only read. Elements handed out belong to their tree and become invalid when it is loaded
 * again.
 */
#include "PresetStore.h"

#include "AtomicFileWriter.h"
#include "BoundedXml.h"
#include "DataPaths.h"
#include "NumberText.h"
#include "Utf8Text.h"

namespace rkw
{
namespace
{
void log (const juce::String& line)
{
    juce::Logger::writeToLog (" preset store, " + line);
}

// Creates the section when it is absent, so the result is never null.
juce::XmlElement* firstChildNamed (juce::XmlElement& parent, const juce::String& tag)
{
    if (auto* child = parent.getChildByName (tag))
        return child;
    return parent.createNewChildElement (tag);
}

// Looks at direct children only and ignores their tag; among duplicates the first in document
// order wins.
juce::XmlElement* firstChildWithName (juce::XmlElement& parent, const juce::String& name)
{
    for (auto* child : parent.getChildIterator())
        if (child->getStringAttribute ("name") == name)
            return child;
    return nullptr;
}
}

PresetStore::PresetStore() : PresetStore (DataPaths::factoryPresetsFile(), DataPaths::userPresetsFile())
{
}

PresetStore::PresetStore (const juce::File& factory, const juce::File& user)
    : factoryFile (factory), userFile (user)
{
    selectServer (defaultServerName);
}

// Never returns null: a missing, empty or unreadable file gives a bare Top element, so callers can
// select sections without a check.
std::unique_ptr<juce::XmlElement> PresetStore::loadDocument (const juce::File& file, bool mayMoveAside)
{
    std::unique_ptr<juce::XmlElement> document;
    if (file.existsAsFile())
    {
        document = BoundedXml::parse (Utf8Text::fromFile (file));
        // A file of zero bytes holds nothing to rescue, so it counts as an empty document without
        // a log line.
        if (document == nullptr && file.getSize() > 0)
        {
            if (! mayMoveAside)
                log ("ERROR, unreadable file ignored: " + file.getFullPathName());
            else
            {
                // The user's presets must not be lost to the next save.
                const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
                // The time stamp is only accurate to a second, so getNonexistentSibling picks
                // another name if that one is taken.
                const auto aside = file.getSiblingFile (file.getFileName() + ".bad-" + stamp).getNonexistentSibling (false);
                if (file.moveFileTo (aside))
                    log ("ERROR, unreadable file moved aside: " + aside.getFullPathName());
                else
                    log ("ERROR, unreadable file could not be moved aside: " + file.getFullPathName());
            }
        }
    }
    if (document == nullptr)
        document = std::make_unique<juce::XmlElement> ("Top");
    return document;
}

// Missing nodes are added in memory only. RackPresets sits below the server, but Equipment sits
// below the root, so unit presets are shared by all servers in the document.
PresetStore::Section PresetStore::selectSection (juce::XmlElement& root) const
{
    auto* server = firstChildWithName (root, serverName);
    if (server == nullptr)
    {
        server = root.createNewChildElement ("Server");
        server->setAttribute ("name", serverName);
    }
    auto* rackPresets = firstChildNamed (*server, "RackPresets");
    auto* equipment = firstChildNamed (root, "Equipment");
    return { server, rackPresets, equipment };
}

// Loading frees the old tree, so elements obtained from it earlier must not be used afterwards,
// and user edits that were not saved are dropped.
void PresetStore::selectServer (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    // An empty name keeps the current server and the factory tree, and reloads only the user file.
    if (name.isNotEmpty())
    {
        serverName = name;
        factoryDocument = loadDocument (factoryFile, false);
        const auto section = selectSection (*factoryDocument);
        factoryServer = section.server;
        factoryRackPresets = section.rackPresets;
        factoryEquipment = section.equipment;
    }
    userDocument = loadDocument (userFile, true);
    const auto section = selectSection (*userDocument);
    userServer = section.server;
    userRackPresets = section.rackPresets;
    userEquipment = section.equipment;
}

void PresetStore::setCurrentPreset (const juce::XmlElement* preset)
{
    const juce::ScopedLock sl (lock);
    // Keeping the name rather than the pointer means that a later reload or deletion leaves
    // nothing dangling here.
    currentPresetName = preset != nullptr ? preset->getStringAttribute ("name") : juce::String();
}

// Searches depth first: a child is tested before its own descendants, and those before its next
// sibling, so a nested match under an earlier child beats a later direct child.
juce::XmlElement* PresetStore::findPreset (juce::XmlElement* element, const juce::String& name)
{
    if (element == nullptr)
        return nullptr;
    for (auto* child : element->getChildIterator())
    {
        if (child->getStringAttribute ("name") == name)
            return child;
        if (auto* found = findPreset (child, name))
            return found;
    }
    return nullptr;
}

// Adds an Equip for an unknown model, so even getPresetNames and findEquipPreset can change the
// tree they are given. Null comes back only for a null equipment.
juce::XmlElement* PresetStore::getEquipElement (juce::XmlElement* equipment, const juce::String& model)
{
    if (equipment == nullptr)
        return nullptr;
    if (auto* existing = firstChildWithName (*equipment, model))
        return existing;
    auto* created = equipment->createNewChildElement ("Equip");
    created->setAttribute ("name", model);
    return created;
}

juce::StringArray PresetStore::getPresetNames (juce::XmlElement* equipment, const juce::String& model)
{
    juce::StringArray names;
    if (auto* equip = getEquipElement (equipment, model))
        for (auto* preset : equip->getChildIterator())
            names.add (preset->getStringAttribute ("name"));
    return names;
}

juce::XmlElement* PresetStore::findEquipPreset (juce::XmlElement* equipment, const juce::String& model, const juce::String& presetName)
{
    if (auto* equip = getEquipElement (equipment, model))
        return firstChildWithName (*equip, presetName);
    return nullptr;
}

// Creates the folder first, because AtomicFileWriter refuses a missing one. The editing methods
// call this with the lock already held, which works because JUCE's CriticalSection is re-entrant.
bool PresetStore::saveUserDocument()
{
    const juce::ScopedLock sl (lock);
    if (! userFile.getParentDirectory().createDirectory())
    {
        log ("ERROR, could not create folder: " + userFile.getParentDirectory().getFullPathName());
        return false;
    }
    juce::String error;
    if (AtomicFileWriter::write (userFile, userDocument->toString(), error))
        return true;
    log ("ERROR, could not write to file: " + error);
    return false;
}

void PresetStore::appendParams (juce::XmlElement& target, const std::vector<Param>& params)
{
    for (auto& param : params)
    {
        auto* element = target.createNewChildElement ("PARAM");
        element->setAttribute ("id", param.id);
        // Only the stored name is shortened; the id is written whole.
        element->setAttribute ("name", param.name.substring (0, maxParamNameLength));
        element->setAttribute ("value", NumberText::format (param.value));
    }
}

// The new preset is returned even if saving fails, and it stays in the user tree. The tree keeps
// ownership, so the pointer is good until the preset is deleted or selectServer runs.
juce::XmlElement* PresetStore::addUnitPreset (const juce::String& model, const juce::String& presetName, const std::vector<Param>& params)
{
    const juce::ScopedLock sl (lock);
    auto* equip = getEquipElement (userEquipment, model);
    auto* preset = equip->createNewChildElement ("Preset");
    preset->setAttribute ("name", presetName);
    appendParams (*preset, params);
    saveUserDocument();
    return preset;
}

// The result tells whether the preset was found, not whether the file was written. Removal
// destroys the element, so pointers to it from addUnitPreset or a lookup end here.
bool PresetStore::deleteUnitPreset (const juce::String& model, const juce::String& presetName)
{
    const juce::ScopedLock sl (lock);
    auto* equip = getEquipElement (userEquipment, model);
    auto* preset = firstChildWithName (*equip, presetName);
    if (preset != nullptr)
        equip->removeChildElement (preset, true);
    saveUserDocument();
    return preset != nullptr;
}

// Returns null for a null parent or a name already used by a child with whatever tag. It neither
// locks nor saves, so the new child reaches the disk only with a later saveUserDocument.
juce::XmlElement* PresetStore::addNamedChild (juce::XmlElement* parent, const juce::String& tag, const juce::String& name)
{
    if (parent == nullptr || firstChildWithName (*parent, name) != nullptr)
        return nullptr;
    auto* child = parent->createNewChildElement (tag);
    child->setAttribute ("name", name);
    return child;
}

// Saving covers the user document alone, so a deletion lasts only if the parent belongs to that
// tree. The current preset name is cleared and the file written whether or not a child matched.
bool PresetStore::deleteNamedChild (juce::XmlElement* parent, const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    auto* child = parent != nullptr ? firstChildWithName (*parent, name) : nullptr;
    if (child != nullptr)
        parent->removeChildElement (child, true);
    currentPresetName = {};
    saveUserDocument();
    return child != nullptr;
}
}
