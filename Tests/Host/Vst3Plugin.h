#pragma once

#include <dlfcn.h>
#include <string>

namespace Steinberg
{
class IPluginFactory;
namespace Vst
{
class IComponent;
class IAudioProcessor;
}
}

namespace rkw::test
{
// One instance of a VST3 module's audio component, made through the module's
// plain entry points as a host without JUCE makes it: dlopen, ModuleEntry,
// GetPluginFactory, the factory's first audio effect class, initialised with
// a host context of ours. Terminated and unloaded again when it goes.
class Vst3Plugin
{
public:
    explicit Vst3Plugin (const char* path, int openMode = RTLD_NOW | RTLD_LOCAL);
    ~Vst3Plugin();

    Vst3Plugin (const Vst3Plugin&) = delete;
    Vst3Plugin& operator= (const Vst3Plugin&) = delete;

    // Empty once the component is made and initialised, else what failed.
    const std::string& error() const { return problem; }
    // The factory's name for the class made.
    const std::string& className() const { return name; }

    // Sets up stereo processing at 48 kHz, 512 samples, activates, processes
    // one block of silence and deactivates again; false when a call fails.
    bool processOneBlock();

private:
    void* library = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    bool initialised = false;
    std::string problem, name;
};
}
