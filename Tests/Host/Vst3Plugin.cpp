/*
 * Drives a VST3 module through its plain C entry points and COM-style interfaces. The constructor
 * goes step by step from library to factory to component to processor, and stops at the first
 * failure with a message in the problem string. What was acquired up to then stays in the members,
 * and the destructor undoes just that much, in reverse. Processing needs the last step to have
 * passed, and returns false otherwise.
 */
#include "Vst3Plugin.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#pragma GCC diagnostic pop

#include <cstring>
#include <vector>

namespace rkw::test
{
namespace
{
using namespace Steinberg;

bool sameId (const TUID a, const TUID b)
{
    // A TUID parameter is really a pointer, but sizeof names the type here and so gives the full
    // size of the id.
    return std::memcmp (a, b, sizeof (TUID)) == 0;
}

// The host context every component is initialised with: a name and no
// objects to make.
class HostContext : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API getName (Vst::String128 hostName) override
    {
        const char* text = "Rackweave tests";
        std::size_t i = 0;
        // Widens the ASCII text one character at a time; its 15 characters fill 0 to 14 and the
        // terminator goes to 15, well within the 128.
        for (; text[i] != 0; ++i)
            hostName[i] = Vst::TChar (text[i]);
        hostName[i] = 0;
        return kResultOk;
    }
    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kNotImplemented;
    }
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        // Both ids get the same pointer, as the class has a single line of inheritance.
        if (sameId (iid, FUnknown_iid) || sameId (iid, Vst::IHostApplication_iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // Lives as long as the program.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

HostContext hostContext;

using EntryProc = bool (*) (void*);
using ExitProc = bool (*)();
using FactoryProc = IPluginFactory* (*)();
}

Vst3Plugin::Vst3Plugin (const char* path, int openMode)
{
    library = ::dlopen (path, openMode);
    if (library == nullptr)
    {
        problem = ::dlerror();
        return;
    }
    auto entry = reinterpret_cast<EntryProc> (::dlsym (library, "ModuleEntry"));
    auto getFactory = reinterpret_cast<FactoryProc> (::dlsym (library, "GetPluginFactory"));
    // ModuleExit is looked up before ModuleEntry runs, so a module that could not be shut down is
    // never entered and the destructor can call the symbol without a check.
    if (entry == nullptr || getFactory == nullptr || ::dlsym (library, "ModuleExit") == nullptr)
    {
        problem = "no ModuleEntry, ModuleExit or GetPluginFactory";
        return;
    }
    if (! (entered = entry (library)))
    {
        problem = "ModuleEntry failed";
        return;
    }
    if ((factory = getFactory()) == nullptr)
    {
        problem = "no factory";
        return;
    }
    // Classes of other categories, and those that fail to instantiate, are passed over; the loop
    // ends with the first component made.
    for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info;
        if (factory->getClassInfo (i, &info) != kResultOk || std::strcmp (info.category, kVstAudioEffectClass) != 0)
            continue;
        void* made = nullptr;
        if (factory->createInstance (info.cid, Vst::IComponent_iid, &made) == kResultOk && made != nullptr)
        {
            component = static_cast<Vst::IComponent*> (made);
            name = info.name;
        }
    }
    if (component == nullptr)
    {
        problem = "the factory made no audio component";
        return;
    }
    if (component->initialize (&hostContext) != kResultOk)
    {
        problem = "the component did not initialise";
        return;
    }
    // Set only after success, so that terminate is paired with a working initialize; a component
    // that failed here is still released.
    initialised = true;
    void* audio = nullptr;
    // A successful query hands over a reference of its own, which the destructor releases apart
    // from the component's.
    if (component->queryInterface (Vst::IAudioProcessor_iid, &audio) != kResultOk || audio == nullptr)
    {
        problem = "the component has no audio processor";
        return;
    }
    processor = static_cast<Vst::IAudioProcessor*> (audio);
}

Vst3Plugin::~Vst3Plugin()
{
    // The interfaces' code lives in the module, so they are all released before ModuleExit, and
    // that runs before the unload.
    if (processor != nullptr)
        processor->release();
    if (initialised)
        component->terminate();
    if (component != nullptr)
        component->release();
    if (factory != nullptr)
        factory->release();
    if (entered)
        reinterpret_cast<ExitProc> (::dlsym (library, "ModuleExit")) ();
    if (library != nullptr)
        ::dlclose (library);
}

bool Vst3Plugin::processOneBlock()
{
    // The processor is the last thing the constructor sets, so a non-null one means the component
    // is there and initialised too.
    if (processor == nullptr)
        return false;
    constexpr int32 blockSize = 512;
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
    // VST3 wants the setup made while the component is inactive, so it comes first, and a failed
    // setup skips activation.
    if (processor->setupProcessing (setup) != kResultOk || component->setActive (true) != kResultOk)
        return false;

    // The vectors start at zero, which makes the input silent.
    std::vector<float> left (blockSize), right (blockSize), outLeft (blockSize), outRight (blockSize);
    float* in[] { left.data(), right.data() };
    float* out[] { outLeft.data(), outRight.data() };
    Vst::AudioBusBuffers input, output;
    input.numChannels = output.numChannels = 2;
    input.channelBuffers32 = in;
    output.channelBuffers32 = out;
    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.numSamples = blockSize;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
    processor->setProcessing (true);
    const bool processed = processor->process (data) == kResultOk;
    processor->setProcessing (false);
    // Deactivation stands first in the expression so that it still happens when processing failed.
    return component->setActive (false) == kResultOk && processed;
}
}
