// Both our plug-in formats and a JUCE plug-in of someone else's in one host
// process, as a DAW has them: each library has its own copy of JUCE, and no
// copy may bind to another's (a string of one freed by the other's code).
// The host is plain C and C++, with no JUCE of its own.
#include "TempDataFolders.h"
#include "Vst2Plugin.h"
#include "Vst3Plugin.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <variant>
#include <vector>

namespace
{
using rkw::test::Vst2Plugin;
using rkw::test::Vst3Plugin;

enum class Library { rackweaveVst3, rackweaveVst2, foreignVst3 };

const char* pathOf (Library library)
{
    switch (library)
    {
        case Library::rackweaveVst3: return RACKWEAVE_VST3_BINARY;
        case Library::rackweaveVst2: return RACKWEAVE_VST2_PATH;
        case Library::foreignVst3: break;
    }
    return FOREIGN_VST3_BINARY;
}

struct LoadOrder
{
    const char* name;
    std::vector<Library> libraries;
    // How the first library is opened; the others are opened local.
    int firstOpenMode;
};

void PrintTo (const LoadOrder& order, std::ostream* out)
{
    *out << order.name;
}

using Instance = std::variant<std::unique_ptr<Vst2Plugin>, std::unique_ptr<Vst3Plugin>>;

void makeVst3 (Library library, std::vector<Instance>& made, const char* expectedName)
{
    auto plugin = std::make_unique<Vst3Plugin> (pathOf (library));
    ASSERT_EQ (plugin->error(), "") << pathOf (library);
    EXPECT_EQ (plugin->className(), expectedName);
    EXPECT_TRUE (plugin->processOneBlock()) << pathOf (library);
    made.emplace_back (std::move (plugin));
}

void makeVst2 (std::vector<Instance>& made)
{
    auto plugin = std::make_unique<Vst2Plugin> (RACKWEAVE_VST2_PATH);
    ASSERT_NE (plugin->effect, nullptr) << RACKWEAVE_VST2_PATH;
    plugin->dispatch (effOpen);
    EXPECT_EQ (plugin->text (effGetEffectName), "Rackweave");
    plugin->dispatch (effSetSampleRate, 0, 0, nullptr, 48000.0f);
    plugin->dispatch (effSetBlockSize, 0, 512);
    plugin->dispatch (effMainsChanged, 0, 1);
    std::vector<float> left (512), right (512), outLeft (512), outRight (512);
    float* in[] { left.data(), right.data() };
    float* out[] { outLeft.data(), outRight.data() };
    plugin->effect->processReplacing (plugin->effect, in, out, 512);
    void* chunk = nullptr;
    EXPECT_GT (plugin->dispatch (effGetChunk, 0, 0, &chunk), 0);
    plugin->dispatch (effMainsChanged, 0, 0);
    made.emplace_back (std::move (plugin));
}

class SharedProcess : public ::testing::TestWithParam<LoadOrder>
{
};
}

TEST_P (SharedProcess, EachPluginMadeAndDestroyedTwentyTimes)
{
    const auto& order = GetParam();
    // The host keeps every library it opened loaded, as DAWs do; each
    // instance opens its library once more.
    std::vector<void*> libraries;
    for (const auto library : order.libraries)
    {
        const int mode = libraries.empty() ? order.firstOpenMode : RTLD_NOW | RTLD_LOCAL;
        libraries.push_back (::dlopen (pathOf (library), mode));
        ASSERT_NE (libraries.back(), nullptr) << ::dlerror();
    }

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        std::vector<Instance> made;
        for (const auto library : order.libraries)
        {
            if (library == Library::rackweaveVst2)
                makeVst2 (made);
            else
                makeVst3 (library, made, library == Library::foreignVst3 ? "ForeignGain" : "Rackweave");
            ASSERT_FALSE (HasFatalFailure());
        }
        // The last made goes first.
        while (! made.empty())
            made.pop_back();
    }

    for (auto* library : libraries)
        ::dlclose (library);
}

INSTANTIATE_TEST_SUITE_P (
    LoadOrders, SharedProcess,
    ::testing::Values (
        // As the DAW that crashed had them: the VST3 first, the VST 2.4 next.
        LoadOrder { "OursVst3ThenOursVst2ThenForeign",
                    { Library::rackweaveVst3, Library::rackweaveVst2, Library::foreignVst3 }, RTLD_NOW | RTLD_LOCAL },
        // The other plug-in's JUCE first, and in the process's global scope,
        // as a host that opens libraries global puts it.
        LoadOrder { "ForeignOpenedGlobalThenOursVst2ThenOursVst3",
                    { Library::foreignVst3, Library::rackweaveVst2, Library::rackweaveVst3 }, RTLD_NOW | RTLD_GLOBAL }),
    [] (const ::testing::TestParamInfo<LoadOrder>& info) { return std::string (info.param.name); });

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    rkw::test::TempDataFolders folders;
    return RUN_ALL_TESTS();
}
