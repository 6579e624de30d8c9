// The host saves and restores the plug-in's state on a thread of its own
// while the parameter store flushes its values into its tree on the message
// thread. Run under the thread sanitizer, any unguarded touch of the tree
// from the host's thread is reported here.
#include "SessionHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace rkw;
using namespace rkw::test;

namespace
{
// Two states that differ in many parameters, so that each restore changes
// them and the store's timer has values to flush.
std::vector<juce::MemoryBlock> twoStates (MainProcessor& processor, std::vector<std::vector<float>>& values)
{
    std::vector<juce::MemoryBlock> states;
    for (const float target : { 0.25f, 0.75f })
    {
        std::vector<float> set;
        int moved = 0;
        for (auto* p : processor.getParameters())
        {
            if (moved++ < 300)
                p->setValueNotifyingHost (target);
            set.push_back (p->getValue());
        }
        values.push_back (set);
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        states.push_back (block);
    }
    return states;
}
}

TEST (ProcessorStateThreads, AHostThreadSavesAndRestoresWhileTheStoreFlushesOnTheMessageThread)
{
    MainProcessor processor (testOptions());
    std::vector<std::vector<float>> values;
    const auto states = twoStates (processor, values);
    ASSERT_NE (values[0], values[1]);

    constexpr int cycles = 200;
    std::atomic<int> done { 0 };
    std::atomic<bool> savedEveryTime { true };
    std::thread host ([&] {
        for (int i = 0; i < cycles; ++i)
        {
            const auto& state = states[std::size_t (i % 2)];
            processor.setStateInformation (state.getData(), int (state.getSize()));
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            if (juce::AudioProcessor::getXmlFromBinary (saved.getData(), int (saved.getSize())) == nullptr)
                savedEveryTime.store (false);
            done.fetch_add (1);
        }
    });
    // The message thread runs the store's timer (and anything else posted)
    // all the while. A hang is a cycle that never ends: under a sanitizer on
    // a loaded machine the whole run may take minutes, so only a stretch
    // without progress fails it.
    int lastDone = 0;
    auto lastProgress = std::chrono::steady_clock::now();
    while (done.load() < cycles && std::chrono::steady_clock::now() - lastProgress < std::chrono::milliseconds (3 * failAfterMs))
    {
        pumpUntil ([&] { return done.load() != lastDone; }, 100);
        if (const int now = done.load(); now != lastDone)
        {
            lastDone = now;
            lastProgress = std::chrono::steady_clock::now();
        }
    }
    const bool finished = done.load() == cycles;
    // Said before the join, which a hung host thread holds up.
    EXPECT_TRUE (finished) << done.load() << " of " << cycles << " cycles, none for " << 3 * failAfterMs / 1000 << " s";
    host.join();
    if (! finished)
        return;
    EXPECT_TRUE (savedEveryTime.load());

    // The last restore holds, in the parameters and, once flushed, in the tree.
    const auto& expected = values[std::size_t ((cycles - 1) % 2)];
    const auto parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        ASSERT_EQ (parameters[i]->getValue(), expected[std::size_t (i)]) << parameters[i]->getName (64);
    const auto tree = processor.getParameterState().copyState();
    EXPECT_TRUE (tree.getChildWithName ("settings").isValid());
    EXPECT_EQ (tree.getChildWithName ("rack").getNumChildren(), 0);
}

// A host thread the message thread waits for must not hang: the save still
// returns the parameters, the restore's tree part follows on the message
// thread once it runs again.
TEST (ProcessorStateThreads, AMessageThreadThatWaitsForTheHostThreadDoesNotHangIt)
{
    MainProcessor processor (testOptions());
    std::vector<std::vector<float>> values;
    const auto states = twoStates (processor, values);
    processor.getParameterState().state.getChildWithName ("rack").appendChild (
        processor.getSession().createRackPosition (1, 1), nullptr);

    juce::MemoryBlock saved;
    // The message thread (this one) blocks on the host's thread.
    std::thread host ([&] {
        processor.setStateInformation (states[0].getData(), int (states[0].getSize()));
        processor.getStateInformation (saved);
    });
    host.join();

    const auto parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        ASSERT_EQ (parameters[i]->getValue(), values[0][std::size_t (i)]);
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), int (saved.getSize()));
    ASSERT_NE (xml, nullptr);
    ASSERT_NE (xml->getChildByName ("settings"), nullptr);
    EXPECT_EQ (xml->getChildByName ("settings")->getIntAttribute ("version"), MainProcessor::versionCode);
    int params = 0;
    for (const auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        params += child->getStringAttribute ("id").isNotEmpty() ? 1 : 0;
    EXPECT_EQ (params, parameters.size());

    // The rack is emptied once the message thread runs.
    auto& store = processor.getParameterState();
    EXPECT_TRUE (pumpUntil ([&] { return store.state.getChildWithName ("rack").getNumChildren() == 0; }, 5000));
}

namespace
{
// Tells when its deletion begins, before any member goes.
class WatchedProcessor : public MainProcessor
{
public:
    explicit WatchedProcessor (juce::WaitableEvent& deletingIn) : MainProcessor (testOptions()), deleting (deletingIn) {}
    ~WatchedProcessor() override { deleting.signal(); }

private:
    juce::WaitableEvent& deleting;
};

// Holds the store's flush at its first write to the tree until the host's
// thread has begun to delete the plug-in, then waits a while for that
// deletion to end: it must not end while the flush is still under way.
class FlushHold : public juce::ValueTree::Listener
{
public:
    FlushHold (juce::WaitableEvent& deletingIn, juce::WaitableEvent& deletedIn) : deleting (deletingIn), deleted (deletedIn) {}

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
    {
        if (entered.exchange (true))
            return;
        flushing.signal();
        if (! deleting.wait (20000))
            return;
        deletedDuringFlush.store (deleted.wait (1000));
    }

    std::atomic<bool> entered { false };
    std::atomic<bool> deletedDuringFlush { false };
    juce::WaitableEvent flushing;

private:
    juce::WaitableEvent& deleting;
    juce::WaitableEvent& deleted;
};
}

// A host deletes the plug-in on a thread of its own while the message thread
// is inside the parameter store's flush: the store (its timer, its tree and
// the tree's listeners) must not go from under it.
TEST (ProcessorStateThreads, AHostThreadDeletesThePlugInOnlyOnceTheStoreHasFlushed)
{
    juce::WaitableEvent deleting, deleted;
    FlushHold hold (deleting, deleted);
    auto processor = std::make_unique<WatchedProcessor> (deleting);
    processor->getParameterState().state.addListener (&hold);
    // Values the store's timer has to flush into its tree.
    int moved = 0;
    for (auto* p : processor->getParameters())
        if (moved++ < 300)
            p->setValueNotifyingHost (p->getValue() < 0.5f ? 0.75f : 0.25f);

    std::atomic<bool> done { false };
    std::thread host ([&] {
        if (hold.flushing.wait (20000))
            processor.reset();
        deleted.signal();
        done.store (true);
    });
    const bool finished = pumpUntil ([&] { return done.load(); }, 60000);
    host.join();
    ASSERT_TRUE (finished);
    ASSERT_TRUE (hold.entered.load()) << "the store never flushed";
    EXPECT_EQ (processor, nullptr);
    EXPECT_FALSE (hold.deletedDuringFlush.load()) << "the plug-in went while its store was flushing";
}
