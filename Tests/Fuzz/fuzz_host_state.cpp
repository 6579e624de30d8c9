// libFuzzer harness for the plug-in state a host hands back. Byte 0 even: the
// rest is XML text, given in the host's binary wrapping; odd: the rest is the
// binary state itself. Any state is restored without harm, never brings a
// rack with it, and restoring what the processor then saves changes nothing.
// One processor serves every input (building one starts the session's
// threads); each input first gets back the state it was built with.
//
// The processor saves every one of its parameters (a saved state is some
// 80 KB), so each save and each restore of a whole state is the cost of an
// input: an input is restored, saved, restored and saved, and the state it
// starts from is the built one without its parameter entries, which the
// restore gives their defaults (checked once against the whole built state).
#include "FuzzEnvironment.h"
#include "MainProcessor.h"

#include <cstring>
#include <string>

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

// The text of a saved state without the save's clock reading: the value of
// "timestamp" on the root's "settings" child is blanked.
std::string textOf (const juce::MemoryBlock& saved)
{
    std::string text (static_cast<const char*> (saved.getData()) + 8, saved.getSize() - 9);

    // The saved text is the framework's single-line XML: no raw '<' or '>'
    // inside a value, so the depth of each tag follows from the brackets.
    int depth = 0;
    for (std::size_t at = text.find ('<'); at != std::string::npos; at = text.find ('<', at + 1))
    {
        const auto end = text.find ('>', at);
        FuzzEnvironment::require (end != std::string::npos, "the saved text is well formed");
        if (text[at + 1] == '?' || text[at + 1] == '!')
            continue;
        if (text[at + 1] == '/')
        {
            --depth;
            continue;
        }
        if (depth == 1 && text.compare (at + 1, 9, "settings ") == 0)
        {
            const auto attribute = text.find (" timestamp=\"", at);
            if (attribute != std::string::npos && attribute < end)
            {
                const auto value = attribute + std::strlen (" timestamp=\"");
                text.erase (value, text.find ('"', value) - value);
            }
            break;
        }
        if (text[end - 1] != '/')
            ++depth;
    }
    return text;
}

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
        const auto built = textOf (save (processor));
        auto xml = juce::AudioProcessor::getXmlFromBinary (whole.getData(), int (whole.getSize()));
        FuzzEnvironment::require (xml != nullptr, "the built state reads back");
        xml->deleteAllChildElementsWithTagName ("PARAM");
        juce::AudioProcessor::copyXmlToBinary (*xml, made->pristine);

        // The short form must bring back what the whole one does, after
        // other values were set.
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (1.0f - parameter->getValue());
        FuzzEnvironment::require (textOf (save (processor)) != built, "a changed parameter shows in the saved state");
        restore (processor, made->pristine);
        FuzzEnvironment::require (textOf (save (processor)) == built, "the reset gives back the built state");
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
    {
        // The framework's wrapping of XML text: magic, length, text, terminator.
        const auto length = std::uint32_t (size - 1);
        const std::uint32_t magic = 0x21324356;
        state.append (&magic, 4);
        state.append (&length, 4);
        state.append (data + 1, size - 1);
        state.append ("", 1);
    }
    else
    {
        state.append (data + 1, size - 1);
    }

    auto& k = kept();
    auto& processor = k.processor;
    restore (processor, k.pristine);
    restore (processor, state);
    const auto rack = processor.getParameterState().state.getChildWithName ("rack");
    FuzzEnvironment::require (rack.isValid() && rack.getNumChildren() == 0, "a restored state brings no rack");

    const auto saved = save (processor);
    restore (processor, saved);
    FuzzEnvironment::require (textOf (save (processor)) == textOf (saved), "restoring a saved state changes nothing");
    FuzzEnvironment::dispatchMessages();
    return 0;
}
