// libFuzzer harness for the plug-in state a host hands back. Byte 0 even: the
// rest is XML text, given in the host's binary wrapping; odd: the rest is the
// binary state itself. Any state is restored without harm, never brings a
// rack with it, and restoring what the processor then saves changes nothing.
// One processor serves every input (building one starts the session's
// threads); each input starts from the state it was built with.
//
// The processor saves every one of its parameters (a saved state is some
// 80 KB), so an input does only the work its state asks for:
// - the state it starts from is the built one without its parameter entries
//   (the restore gives them their defaults; checked once against the whole
//   built state), restored only when the input before left something else;
// - a state that restores to the built one was checked once at the start;
// - any other is saved, and the save restored, without the parameter entries
//   it shares with the built state: each entry is read on its own, and a
//   missing one gives the default, which is what those entries hold (checked
//   once with the whole save). What the restore leaves must be what was saved.
#include "FuzzEnvironment.h"
#include "MainProcessor.h"
#include "NumberText.h"

#include <string>
#include <unordered_set>
#include <vector>

using rkw::fuzz::FuzzEnvironment;

namespace
{
juce::MemoryBlock save (MainProcessor& processor)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    FuzzEnvironment::require (saved.getSize() > 9, "a state is saved");
    return saved;
}

std::string textOf (const juce::MemoryBlock& saved)
{
    return std::string (static_cast<const char*> (saved.getData()) + 8, saved.getSize() - 9);
}

// A save of our own without its clock reading (the first "timestamp").
std::string withoutTimestamp (std::string text)
{
    const std::string attribute (" timestamp=\"");
    if (const auto at = text.find (attribute); at != std::string::npos)
        text.erase (at + attribute.size(), text.find ('"', at + attribute.size()) - at - attribute.size());
    return text;
}

juce::MemoryBlock wrapped (const std::string& text)
{
    juce::MemoryBlock state;
    const auto length = std::uint32_t (text.size());
    const std::uint32_t magic = 0x21324356;
    state.append (&magic, 4);
    state.append (&length, 4);
    state.append (text.data(), text.size());
    state.append ("", 1);
    return state;
}

// The saved text's parameter entries: the root's <PARAM .../> children, as
// the framework's single-line XML writes them, with no raw '<' or '>' inside
// a value. An element of that name deeper down is one a restored state
// brought along in some other child: it is kept as it stands, and restoring
// without it would lose it.
template <typename Visit>
void forEachEntry (const std::string& text, Visit&& visit)
{
    int depth = 0;
    for (auto at = text.find ('<'); at != std::string::npos; at = text.find ('<', at + 1))
    {
        const auto end = text.find ('>', at);
        FuzzEnvironment::require (end != std::string::npos, "the saved text is well formed");
        if (text[at + 1] == '?')
            continue;
        if (text[at + 1] == '/')
        {
            --depth;
            continue;
        }
        if (depth == 1 && text.compare (at, 7, "<PARAM ") == 0)
            visit (at, end + 1);
        if (text[end - 1] != '/')
            ++depth;
    }
}

// What the processor holds: every parameter's value, the parameter tree's
// other properties and children and the editor state (its chains are saved).
// `saved` is the text a save writes for that tree, without what each save
// writes anew into "settings": as text, since a tree read from XML may hold
// what its text does not (a repeated attribute gives a repeated property).
struct Snapshot
{
    std::vector<float> values;
    juce::ValueTree rest;
    juce::String saved, editor;

    static Snapshot of (MainProcessor& processor)
    {
        static const juce::Identifier paramType ("PARAM"), settingsType ("settings");
        const auto singleLine = juce::XmlElement::TextFormat().singleLine().withoutHeader();
        Snapshot s;
        s.values.reserve (std::size_t (processor.getParameters().size()));
        for (auto* parameter : processor.getParameters())
            s.values.push_back (parameter->getValue());
        const auto& tree = processor.getParameterState().state;
        s.rest = juce::ValueTree (tree.getType());
        s.rest.copyPropertiesFrom (tree, nullptr);
        for (const auto& child : tree)
            if (! child.hasType (paramType))
                s.rest.appendChild (child.createCopy(), nullptr);
        auto saved = s.rest.createCopy();
        for (const auto* name : { "version", "connected", "timestamp" })
            saved.getChildWithName (settingsType).removeProperty (name, nullptr);
        rkw::NumberText::storeNumbersAsText (saved);
        s.saved = saved.createXml()->toString (singleLine);
        juce::XmlElement editor (processor.getSession().getEditorState());
        // Set for the editor to act on, never saved.
        editor.removeAttribute (rkw::Session::rackReloadAttribute);
        s.editor = editor.toString (singleLine);
        return s;
    }

    // Whether a save of the one writes what a save of the other does.
    bool savesAs (const Snapshot& other) const
    {
        return values == other.values && saved == other.saved && editor == other.editor;
    }

    bool operator== (const Snapshot& other) const { return savesAs (other) && rest.isEquivalentTo (other.rest); }
};

rkw::SessionOptions quietOptions()
{
    rkw::SessionOptions options;
    options.rackReleaseWaitMs = 0;
    return options;
}

void restore (MainProcessor& processor, const juce::MemoryBlock& state)
{
    processor.setStateInformation (state.getData(), int (state.getSize()));
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzEnvironment::start();
    return 0;
}

namespace
{
struct Kept
{
    MainProcessor processor { quietOptions() };
    // The built state without its "PARAM" entries.
    juce::MemoryBlock pristine;
    Snapshot built;
    // The parameter entries of the built state's save.
    std::unordered_set<std::string> builtEntries;
    bool leftBuilt = true;

    // The saved text without the entries the built state's save holds too.
    std::string withoutBuiltEntries (const std::string& text) const
    {
        std::string shorter;
        std::size_t from = 0;
        forEachEntry (text, [&] (std::size_t at, std::size_t end) {
            if (builtEntries.count (text.substr (at, end - at)) == 0)
                return;
            shorter.append (text, from, at - from);
            from = end;
        });
        shorter.append (text, from, std::string::npos);
        return shorter;
    }
};

// Reachable until the process ends (a leak check at exit sees it held).
Kept& kept()
{
    static Kept* k = [] {
        FuzzEnvironment::clearDataFolders();
        auto* made = new Kept();
        auto& processor = made->processor;
        const auto whole = save (processor);
        // What restoring the whole built state gives (a restore puts the
        // other children after the parameters).
        restore (processor, whole);
        const auto builtSave = save (processor);
        const auto builtText = textOf (builtSave);
        made->built = Snapshot::of (processor);
        forEachEntry (builtText, [&] (std::size_t at, std::size_t end) { made->builtEntries.insert (builtText.substr (at, end - at)); });
        FuzzEnvironment::require (int (made->builtEntries.size()) == processor.getParameters().size(),
                                  "the built state saves one entry per parameter");
        auto xml = juce::AudioProcessor::getXmlFromBinary (whole.getData(), int (whole.getSize()));
        FuzzEnvironment::require (xml != nullptr, "the built state reads back");
        xml->deleteAllChildElementsWithTagName ("PARAM");
        juce::AudioProcessor::copyXmlToBinary (*xml, made->pristine);

        // Restoring the whole save changes nothing, and neither does
        // restoring it without its entries.
        restore (processor, builtSave);
        FuzzEnvironment::require (Snapshot::of (processor).savesAs (made->built), "restoring the built state changes nothing");
        restore (processor, wrapped (made->withoutBuiltEntries (builtText)));
        FuzzEnvironment::require (Snapshot::of (processor).savesAs (made->built), "a save without its entries restores the defaults");

        // The short form must bring back what the whole one does, after
        // other values were set.
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (1.0f - parameter->getValue());
        FuzzEnvironment::require (! Snapshot::of (processor).savesAs (made->built), "a changed parameter shows in the state");
        const auto changedSnapshot = Snapshot::of (processor);
        const auto changed = save (processor);
        restore (processor, made->pristine);
        restore (processor, changed);
        FuzzEnvironment::require (Snapshot::of (processor).savesAs (changedSnapshot), "restoring a changed state changes nothing");
        restore (processor, made->pristine);
        restore (processor, wrapped (made->withoutBuiltEntries (textOf (changed))));
        FuzzEnvironment::require (Snapshot::of (processor).savesAs (changedSnapshot), "the save without the built entries restores the same");
        restore (processor, made->pristine);
        FuzzEnvironment::require (Snapshot::of (processor) == made->built, "the reset gives back the built state");
        FuzzEnvironment::require (withoutTimestamp (textOf (save (processor))) == withoutTimestamp (builtText),
                                  "the reset saves as the built state");
        return made;
    }();
    return *k;
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;

    juce::MemoryBlock state;
    if ((data[0] & 1) == 0)
        state = wrapped (std::string (reinterpret_cast<const char*> (data) + 1, size - 1));
    else
        state.append (data + 1, size - 1);

    auto& k = kept();
    auto& processor = k.processor;
    if (! k.leftBuilt)
        restore (processor, k.pristine);
    restore (processor, state);
    const auto rack = processor.getParameterState().state.getChildWithName ("rack");
    FuzzEnvironment::require (rack.isValid() && rack.getNumChildren() == 0, "a restored state brings no rack");

    const auto restored = Snapshot::of (processor);
    k.leftBuilt = restored == k.built;
    if (! k.leftBuilt)
    {
        restore (processor, wrapped (k.withoutBuiltEntries (textOf (save (processor)))));
        FuzzEnvironment::require (Snapshot::of (processor).savesAs (restored), "restoring a saved state changes nothing");
    }
    FuzzEnvironment::dispatchMessages();
    return 0;
}
