/*
 * Loads a VST2 library, calls its entry point with a callback that answers the plug-in's questions
 * about the host, and passes later requests to the effect's dispatcher. A failed load or a missing
 * entry point leaves the effect null, so check that before calling any other method.
 */
#include "Vst2Plugin.h"

#include <cstring>

namespace rkw::test
{
namespace
{
t_fstPtrInt hostCallback (AEffect*, int opcode, int, t_fstPtrInt, void* ptr, float)
{
    switch (opcode)
    {
        case audioMasterVersion: return 2400;
        case audioMasterGetSampleRate: return 48000;
        case audioMasterGetBlockSize: return 512;
        case audioMasterGetVendorString: std::strcpy (static_cast<char*> (ptr), "Rackweave tests"); return 1;
        case audioMasterGetProductString: std::strcpy (static_cast<char*> (ptr), "vst2 host test"); return 1;
        case audioMasterGetVendorVersion: return 1;
        default: return 0;
    }
}

using MainProc = AEffect* (*) (AEffectDispatcherProc);
}

Vst2Plugin::Vst2Plugin (const char* path, int openMode)
{
    library = ::dlopen (path, openMode);
    if (library == nullptr)
        return;
    auto entry = reinterpret_cast<MainProc> (::dlsym (library, "VSTPluginMain"));
    if (entry != nullptr)
        effect = entry (reinterpret_cast<AEffectDispatcherProc> (&hostCallback));
}

Vst2Plugin::~Vst2Plugin()
{
    // Closing runs code inside the library, so it has to come before the unload.
    if (effect != nullptr)
        dispatch (effClose);
    if (library != nullptr)
        ::dlclose (library);
}

t_fstPtrInt Vst2Plugin::dispatch (int opcode, int index, t_fstPtrInt value, void* ptr, float opt)
{
    return effect->dispatcher (effect, opcode, index, value, ptr, opt);
}

std::string Vst2Plugin::text (int opcode, int index)
{
    // Zero-filled, so an opcode that writes nothing gives an empty string.
    char buffer[256] {};
    dispatch (opcode, index, 0, buffer);
    return buffer;
}

int Vst2Plugin::parameterNamed (const std::string& name)
{
    // The match is exact, and of two equal names the lower index wins.
    for (int i = 0; i < effect->numParams; ++i)
        if (text (effGetParamName, i) == name)
            return i;
    return -1;
}
}
