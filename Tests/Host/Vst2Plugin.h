#pragma once

#include <pluginterfaces/vst2.x/aeffectx.h>

#include <dlfcn.h>
#include <string>

namespace rkw::test
{
// One instance of a VST 2.4 library, made the way a host makes it: dlopen,
// VSTPluginMain with a small host callback of ours (48 kHz, 512 samples),
// then the dispatcher opcodes a host sends. Closed and unloaded again when
// it goes.
class Vst2Plugin
{
public:
    explicit Vst2Plugin (const char* path, int openMode = RTLD_NOW | RTLD_LOCAL);
    ~Vst2Plugin();

    Vst2Plugin (const Vst2Plugin&) = delete;
    Vst2Plugin& operator= (const Vst2Plugin&) = delete;

    t_fstPtrInt dispatch (int opcode, int index = 0, t_fstPtrInt value = 0, void* ptr = nullptr, float opt = 0);
    // A string the plug-in writes into the host's buffer.
    std::string text (int opcode, int index = 0);
    // The index of the parameter with this name, or -1.
    int parameterNamed (const std::string& name);

    void* library = nullptr;
    AEffect* effect = nullptr;
};
}
