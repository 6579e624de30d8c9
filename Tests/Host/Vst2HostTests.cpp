// Loads the built VST 2.4 library the way a host does: dlopen, VSTPluginMain
// with a host callback of ours, then the dispatcher opcodes a host sends.
#include "Vst2Plugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct LoadedPlugin : rkw::test::Vst2Plugin
{
    LoadedPlugin() : Vst2Plugin (RACKWEAVE_VST2_PATH) {}
};
}

TEST (Vst2Host, ReportsIdentityAndEveryParameter)
{
    LoadedPlugin plugin;
    ASSERT_NE (plugin.library, nullptr) << ::dlerror();
    ASSERT_NE (plugin.effect, nullptr);
    EXPECT_EQ (plugin.effect->magic, 0x56737450);
    plugin.dispatch (effOpen);

    EXPECT_EQ (plugin.text (effGetEffectName), "Rackweave");
    EXPECT_EQ (plugin.text (effGetVendorString), "Tallowmere");
    EXPECT_EQ (plugin.dispatch (effGetVendorVersion), 0x80207);
    EXPECT_EQ (plugin.effect->numParams, 1767);
    EXPECT_EQ (plugin.effect->numInputs, 2);
    EXPECT_EQ (plugin.effect->numOutputs, 2);
    EXPECT_EQ (plugin.effect->uniqueID, int ('T') << 24 | int ('l') << 16 | int ('M') << 8 | int ('r'));
}

TEST (Vst2Host, ProcessesAndRestoresItsState)
{
    LoadedPlugin plugin;
    ASSERT_NE (plugin.effect, nullptr);
    plugin.dispatch (effOpen);
    plugin.dispatch (effSetSampleRate, 0, 0, nullptr, 48000.0f);
    plugin.dispatch (effSetBlockSize, 0, 512);
    plugin.dispatch (effMainsChanged, 0, 1);

    // The reported latency is the delay setting's (340 ms by default at 48 kHz is 16320).
    EXPECT_GT (plugin.effect->initialDelay, 0);

    std::vector<float> left (512), right (512), outLeft (512), outRight (512);
    float* in[] { left.data(), right.data() };
    float* out[] { outLeft.data(), outRight.data() };
    for (int block = 0; block < 20; ++block)
    {
        for (int i = 0; i < 512; ++i)
            left[std::size_t (i)] = right[std::size_t (i)] = std::sin (float (block * 512 + i) * 0.01f) * 0.5f;
        plugin.effect->processReplacing (plugin.effect, in, out, 512);
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (outLeft[std::size_t (i)]));
    }

    // Parameter 10 moved well away from its default, saved as a chunk,
    // restored into a second instance.
    const float defaultValue = plugin.effect->getParameter (plugin.effect, 10);
    plugin.effect->setParameter (plugin.effect, 10, defaultValue < 0.5f ? 0.8f : 0.2f);
    const float moved = plugin.effect->getParameter (plugin.effect, 10);
    ASSERT_GT (std::abs (moved - defaultValue), 0.1f);
    void* chunk = nullptr;
    const auto size = plugin.dispatch (effGetChunk, 0, 0, &chunk);
    ASSERT_GT (size, 0);
    std::vector<char> saved (static_cast<char*> (chunk), static_cast<char*> (chunk) + size);
    plugin.dispatch (effMainsChanged, 0, 0);

    LoadedPlugin second;
    ASSERT_NE (second.effect, nullptr);
    second.dispatch (effOpen);
    ASSERT_NEAR (second.effect->getParameter (second.effect, 10), defaultValue, 1e-6);
    second.dispatch (effSetChunk, 0, t_fstPtrInt (saved.size()), saved.data());
    EXPECT_NEAR (second.effect->getParameter (second.effect, 10), moved, 1e-6);
}

// A VST 2.4 host learns no step count from the plug-in: the interface JUCE
// implements has no query for one. What such a host can rely on is reading the
// value back: one written between two positions comes back at the position
// the plug-in took, shown as that whole number, while a continuous control
// keeps what was written.
TEST (Vst2Host, WholeNumberParametersReadBackAtTheirPosition)
{
    LoadedPlugin plugin;
    ASSERT_NE (plugin.effect, nullptr);
    plugin.dispatch (effOpen);

    struct Case { const char* name; float written; float readBack; const char* display; };
    const Case cases[] = {
        { "AD_HAM2_1: In/Out L", 0.3f, 0.0f, "0" },
        { "AD_HAM2_1: In/Out L", 0.6f, 1.0f, "1" },
        { "AD_HAM2_1: Low Freq L", 0.3f, 3.0f / 11.0f, "3" },
        { "TC_M5000_1: Hi Cut", 0.5f, 8.0f / 16.0f, "22" },
        { "AD_HAM2_1: Low Gain L", 0.3f, 0.3f, nullptr },
    };

    for (const auto& c : cases)
    {
        const int index = plugin.parameterNamed (c.name);
        ASSERT_GE (index, 0) << c.name;
        plugin.effect->setParameter (plugin.effect, index, c.written);
        EXPECT_NEAR (plugin.effect->getParameter (plugin.effect, index), c.readBack, 1e-6) << c.name << " <- " << c.written;
        if (c.display != nullptr)
        {
            EXPECT_EQ (plugin.text (effGetParamDisplay, index), c.display) << c.name;
        }
    }
}
