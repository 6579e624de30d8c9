// A small host of ours on JUCE's VST3 hosting: scan the built bundle,
// instantiate, prepare, process, save and restore state, delete.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wunused-parameter", "-Wnon-virtual-dtor", "-Wshadow")
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/common/memorystream.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include "AllocationCounter.h"
#include "TempDataFolders.h"
#include "XErrors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::VST3PluginFormat& format,
                                                        const juce::PluginDescription& description)
{
    juce::String error;
    auto instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

// The latency the plug-in itself answers through its VST3 audio-processor
// interface, as a host reads it right after activating the component; -1
// when the interface is not there.
Steinberg::Vst::IComponent* componentOf (const juce::AudioPluginInstance& instance)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    instance.getExtensions (visitor);
    return visitor.component;
}

int reportedLatency (const juce::AudioPluginInstance& instance)
{
    auto* component = componentOf (instance);
    if (component == nullptr)
        return -1;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    if (component->queryInterface (Steinberg::Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor))
            != Steinberg::kResultOk
        || processor == nullptr)
        return -1;
    const auto latency = int (processor->getLatencySamples());
    processor->release();
    return latency;
}

// The default delay setting is 1800 ms.
int expectedLatency (double sampleRate)
{
    return int (1800.0 * sampleRate / 1000.0);
}

juce::PluginDescription scan (juce::VST3PluginFormat& format)
{
    juce::OwnedArray<juce::PluginDescription> found;
    // The bundle folder holds Contents/<arch>/Rackweave.so.
    const auto bundle = juce::File (RACKWEAVE_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
    format.findAllTypesForFile (found, bundle.getFullPathName());
    EXPECT_EQ (found.size(), 1);
    return found.isEmpty() ? juce::PluginDescription() : *found[0];
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (1024) == name)
            return p;
    return nullptr;
}
}

TEST (Vst3Host, ScansWithTheProductIdentity)
{
    juce::VST3PluginFormat format;
    const auto description = scan (format);
    EXPECT_EQ (description.name, "Rackweave");
    EXPECT_EQ (description.manufacturerName, "Tallowmere");
    EXPECT_EQ (description.version, "8.2.7");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
    EXPECT_TRUE (description.category.contains ("Fx"));
}

TEST (Vst3Host, InstantiatesProcessesAndRestoresState)
{
    juce::VST3PluginFormat format;
    const auto description = scan (format);
    auto plugin = instantiate (format, description);
    ASSERT_NE (plugin, nullptr);

    // The plug-in's own parameters plus the bypass parameter the VST3 wrapper adds.
    EXPECT_EQ (plugin->getParameters().size(), 1768);
    EXPECT_EQ (plugin->getName(), "Rackweave");

    plugin->setPlayConfigDetails (2, 2, 48000.0, 512);
    plugin->prepareToPlay (48000.0, 512);
    EXPECT_EQ (plugin->getLatencySamples(), expectedLatency (48000.0));

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 10; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, std::sin (float (block * 512 + i) * 0.02f) * 0.25f);
        plugin->processBlock (buffer, midi);
    }

    // A parameter moved well away from its default travels through the state.
    auto* parameter = plugin->getParameters()[5];
    const auto defaultValue = parameter->getValue();
    parameter->setValueNotifyingHost (defaultValue < 0.5f ? 0.8f : 0.2f);
    const auto expected = parameter->getValue();
    ASSERT_GT (std::abs (expected - defaultValue), 0.1f);
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    EXPECT_GT (state.getSize(), 1000u);
    plugin->releaseResources();
    plugin.reset();

    auto second = instantiate (format, description);
    ASSERT_NE (second, nullptr);
    ASSERT_NEAR (second->getParameters()[5]->getValue(), defaultValue, 1e-6);
    second->setStateInformation (state.getData(), int (state.getSize()));
    EXPECT_NEAR (second->getParameters()[5]->getValue(), expected, 1e-6);
}

// A host that makes, saves, restores and deletes the plug-in over and over,
// the state calls on a thread of its own (as validators do) while the
// plug-in's message thread runs the parameter store's flush beside them.
TEST (Vst3Host, TwoHundredCreateSaveRestoreDestroyCycles)
{
    juce::VST3PluginFormat format;
    const auto description = scan (format);
    // Two states, saved as the other tests save, whose parameters differ.
    std::vector<juce::MemoryBlock> states (2);
    std::vector<float> values (2);
    {
        auto plugin = instantiate (format, description);
        ASSERT_NE (plugin, nullptr);
        for (int s = 0; s < 2; ++s)
        {
            for (int i = 0; i < 40; ++i)
                plugin->getParameters()[i]->setValueNotifyingHost ((s + i) % 2 == 0 ? 0.2f : 0.8f);
            values[std::size_t (s)] = plugin->getParameters()[5]->getValue();
            plugin->getStateInformation (states[std::size_t (s)]);
        }
    }
    ASSERT_NE (values[0], values[1]);

    // Runs a state call on a thread of the host's; this one goes on
    // dispatching messages meanwhile.
    const auto onHostThread = [] (const std::function<void()>& call) {
        std::atomic<bool> done { false };
        std::thread host ([&] {
            call();
            done.store (true);
        });
        while (! done.load())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        host.join();
    };
    for (int cycle = 0; cycle < 200; ++cycle)
    {
        auto plugin = instantiate (format, description);
        ASSERT_NE (plugin, nullptr) << "cycle " << cycle;
        const auto& state = states[std::size_t (cycle % 2)];
        onHostThread ([&] { plugin->setStateInformation (state.getData(), int (state.getSize())); });
        ASSERT_NEAR (plugin->getParameters()[5]->getValue(), values[std::size_t (cycle % 2)], 1e-6) << "cycle " << cycle;
        juce::MemoryBlock saved;
        onHostThread ([&] { plugin->getStateInformation (saved); });
        ASSERT_GT (saved.getSize(), 1000u) << "cycle " << cycle;
        plugin.reset();
    }
}

// JUCE's VST3 host builds each parameter's step count and discreteness from
// the ParameterInfo::stepCount the plug-in announces, so this is what any VST3
// host reads: a switch has two positions, a selector one per setting, and a
// continuous control no step count at all.
TEST (Vst3Host, AnnouncesWholeNumberParametersWithTheirPositions)
{
    juce::VST3PluginFormat format;
    auto plugin = instantiate (format, scan (format));
    ASSERT_NE (plugin, nullptr);

    const int continuous = juce::AudioProcessor::getDefaultNumParameterSteps();
    struct Case { const char* name; bool discrete; int steps; };
    const Case cases[] = {
        { "AD_HAM2_1: In/Out L", true, 2 },
        { "AD_HAM2_1: Low Freq L", true, 12 },
        { "TC_M5000_1: Hi Cut", true, 17 },
        { "TC_M5000_1: Factory Preset", true, 319 },
        { "AD_HAM2_1: Low Gain L", false, continuous },
        { "BM_LIM2_1: HPF Freq", false, continuous },
    };

    for (const auto& c : cases)
    {
        auto* p = parameterNamed (*plugin, c.name);
        ASSERT_NE (p, nullptr) << c.name;
        EXPECT_EQ (p->isDiscrete(), c.discrete) << c.name;
        EXPECT_EQ (p->getNumSteps(), c.steps) << c.name;
    }

    // Every whole-number parameter, plus the wrapper's own bypass switch.
    int discrete = 0;
    for (auto* p : plugin->getParameters())
        discrete += p->isDiscrete() ? 1 : 0;
    EXPECT_EQ (discrete, 1016 + 1);
}

TEST (Vst3Host, ReportsTheLatencyOfItsRateAsSoonAsItIsActive)
{
    juce::VST3PluginFormat format;
    const auto description = scan (format);
    for (const double rate : { 48000.0, 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        auto plugin = instantiate (format, description);
        ASSERT_NE (plugin, nullptr);
        plugin->setPlayConfigDetails (2, 2, rate, 512);
        plugin->prepareToPlay (rate, 512);
        // No message loop has run: what a host reads right after activation.
        EXPECT_EQ (reportedLatency (*plugin), expectedLatency (rate));
        // JUCE's host takes the latency before it activates the component, at
        // the rate the instance was created with.
        if (rate == 48000.0)
        {
            EXPECT_EQ (plugin->getLatencySamples(), expectedLatency (rate));
        }
        plugin->releaseResources();
    }
}

TEST (Vst3Host, ProcessingAllocatesNothing)
{
    using rkw::bench::AllocationCounter;
    if (! AllocationCounter::isActive())
        GTEST_SKIP() << "no allocation hook in this build";
    juce::VST3PluginFormat format;
    auto plugin = instantiate (format, scan (format));
    ASSERT_NE (plugin, nullptr);
    plugin->setPlayConfigDetails (2, 2, 48000.0, 512);
    plugin->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // JUCE's host sizes its own channel lists in the first block; every
    // block after it is counted, the host's side and the plug-in's.
    plugin->processBlock (buffer, midi);
    AllocationCounter::resetCounted();
    for (int block = 1; block <= 200; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, std::sin (float (block * 512 + i) * 0.02f) * 0.25f);
        AllocationCounter::countThisThread (true);
        plugin->processBlock (buffer, midi);
        AllocationCounter::countThisThread (false);
    }
    EXPECT_EQ (AllocationCounter::countedAllocations(), 0)
        << AllocationCounter::countedBytes() << " bytes in 200 blocks";
    plugin->releaseResources();
}

// The host opens and closes the plug-in's editor as a user would, several
// times on one instance.
TEST (Vst3Host, OpensAndClosesTheEditor)
{
    rkw::test::handleXErrorsAsTheProgramDoes();
    juce::VST3PluginFormat format;
    auto plugin = instantiate (format, scan (format));
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    for (int i = 0; i < 3; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1330);
        EXPECT_EQ (editor->getHeight(), 900);
        editor->addToDesktop (0);
        editor->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
}

// A host saves and restores the plug-in's state on a thread of its own, through
// the plug-in's component as the VST3 interface allows, while the editor is
// open and its UI thread, which the editor's run loop makes the plug-in's
// message thread, waits for the call: neither call may wait for the message
// thread. (JUCE's own hosting takes its message manager's lock for these
// calls, so a host of its kind calls them on its UI thread.)
TEST (Vst3Host, SavesAndRestoresOnAThreadOfItsOwnWhileTheEditorIsOpenAndTheUiThreadWaits)
{
    rkw::test::handleXErrorsAsTheProgramDoes();
    juce::VST3PluginFormat format;
    auto plugin = instantiate (format, scan (format));
    ASSERT_NE (plugin, nullptr);
    auto* component = componentOf (*plugin);
    ASSERT_NE (component, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    auto* parameter = plugin->getParameters()[5];
    Steinberg::MemoryStream saved, savedAgain;
    Steinberg::tresult saveResult = Steinberg::kResultFalse, restoreResult = Steinberg::kResultFalse;
    double saveMs = 0, restoreMs = 0;
    // This thread, the UI thread, blocks on the host's thread.
    std::thread host ([&] {
        auto start = juce::Time::getMillisecondCounterHiRes();
        saveResult = component->getState (&saved);
        saveMs = juce::Time::getMillisecondCounterHiRes() - start;
        parameter->setValueNotifyingHost (parameter->getValue() < 0.5f ? 0.9f : 0.1f);
        Steinberg::int64 at = 0;
        saved.seek (0, Steinberg::IBStream::kIBSeekSet, &at);
        start = juce::Time::getMillisecondCounterHiRes();
        restoreResult = component->setState (&saved);
        restoreMs = juce::Time::getMillisecondCounterHiRes() - start;
        component->getState (&savedAgain);
    });
    host.join();
    EXPECT_EQ (saveResult, Steinberg::kResultOk);
    EXPECT_EQ (restoreResult, Steinberg::kResultOk);
    // Far less than the two seconds a wait for the message thread gives up after.
    EXPECT_LT (saveMs, 1000.0);
    EXPECT_LT (restoreMs, 1000.0);

    // The processor's own XML inside the component's state.
    const auto processorXml = [] (Steinberg::MemoryStream& stream) -> std::unique_ptr<juce::XmlElement> {
        const auto* data = static_cast<const char*> (stream.getData());
        const std::string bytes (data, data + stream.getSize());
        const auto from = bytes.find ("<?xml");
        const auto end = bytes.find ("</Rackweave>", from);
        if (from == std::string::npos || end == std::string::npos)
            return nullptr;
        return juce::parseXML (juce::String::fromUTF8 (data + from, int (end + 12 - from)));
    };
    auto first = processorXml (saved);
    auto second = processorXml (savedAgain);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (first->getChildByName ("rack"), nullptr) << "saved without the rack";
    // The save after the restore holds the restored value of the parameter
    // moved in between.
    const auto id = parameter->getName (1024).replace (" ", "_");
    const auto valueIn = [&] (const juce::XmlElement& xml) {
        for (auto* p : xml.getChildWithTagNameIterator ("PARAM"))
            if (p->getStringAttribute ("id") == id)
                return p->getStringAttribute ("value");
        return juce::String ("<none>");
    };
    EXPECT_NE (valueIn (*first), "<none>") << id;
    EXPECT_EQ (valueIn (*second), valueIn (*first)) << id;

    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    rkw::test::TempDataFolders folders;
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
