// libFuzzer harness for the plug-in state a host hands back. Byte 0 even: the
// rest is XML text, given in the host's binary wrapping; odd: the rest is the
// binary state itself. Any state is restored without harm, never brings a
// rack with it, and restoring what the processor then saves changes nothing.
// One processor serves every input (building one starts the session's
// threads); each input first gets back the state it was built with.
#include "FuzzEnvironment.h"
#include "MainProcessor.h"

using rkw::fuzz::FuzzEnvironment;

namespace
{
// The parameter store's tree without the save's clock reading.
juce::String stateText (MainProcessor& processor)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), int (saved.getSize()));
    auto state = processor.getParameterState().copyState();
    state.getOrCreateChildWithName ("settings", nullptr).removeProperty ("timestamp", nullptr);
    return state.toXmlString();
}

rkw::SessionOptions quietOptions()
{
    rkw::SessionOptions options;
    options.rackReleaseWaitMs = 0;
    return options;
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
    juce::MemoryBlock pristine;
};

// Reachable until the process ends (a leak check at exit sees it held).
Kept& kept()
{
    static Kept* k = [] {
        FuzzEnvironment::clearDataFolders();
        auto* made = new Kept();
        made->processor.getStateInformation (made->pristine);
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
    processor.setStateInformation (k.pristine.getData(), int (k.pristine.getSize()));
    processor.setStateInformation (state.getData(), int (state.getSize()));
    const auto rack = processor.getParameterState().state.getChildWithName ("rack");
    FuzzEnvironment::require (rack.isValid() && rack.getNumChildren() == 0, "a restored state brings no rack");

    const auto first = stateText (processor);
    FuzzEnvironment::require (stateText (processor) == first, "restoring a saved state changes nothing");
    FuzzEnvironment::dispatchMessages();
    return 0;
}
