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

namespace
{
using Clock = std::chrono::steady_clock;

double msSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// Far less than the two seconds a wait for the message thread would give up
// after, and far more than a save or restore takes on a loaded machine under
// a sanitizer.
constexpr double hostCallLimitMs = 1000.0;

int rackPositions (const juce::XmlElement& saved)
{
    auto* rack = saved.getChildByName ("rack");
    return rack != nullptr ? rack->getNumChildElements() : -1;
}
}

// A host saves and restores on a thread of its own while its UI thread, our
// message thread, waits for it: neither call waits for the message thread.
// The save holds the live rack and the chains; a save right after a restore
// holds what was restored, though the restore's tree part reaches the
// message thread only once it runs again.
TEST (ProcessorStateThreads, AMessageThreadThatWaitsForTheHostThreadDoesNotHangIt)
{
    MainProcessor processor (testOptions());
    std::vector<std::vector<float>> values;
    const auto states = twoStates (processor, values);
    auto& store = processor.getParameterState();
    store.state.getChildWithName ("rack").appendChild (processor.getSession().createRackPosition (1, 1), nullptr);
    store.state.getChildWithName ("rack").appendChild (processor.getSession().createRackPosition (2, 2), nullptr);
    processor.getSession().getEditorState().getChildByName ("RackA")->createNewChildElement ("Single")->setAttribute ("id", 9);
    processor.getSession().editorStateChanged();
    // The message thread finishes what it has in hand, then blocks.
    ASSERT_TRUE (pumpPosted (failAfterMs));

    juce::MemoryBlock before, after;
    double saveMs = 0, restoreMs = 0, secondSaveMs = 0;
    // The message thread (this one) blocks on the host's thread.
    std::thread host ([&] {
        auto start = Clock::now();
        processor.getStateInformation (before);
        saveMs = msSince (start);
        start = Clock::now();
        processor.setStateInformation (states[0].getData(), int (states[0].getSize()));
        restoreMs = msSince (start);
        start = Clock::now();
        processor.getStateInformation (after);
        secondSaveMs = msSince (start);
    });
    host.join();
    EXPECT_LT (saveMs, hostCallLimitMs);
    EXPECT_LT (restoreMs, hostCallLimitMs);
    EXPECT_LT (secondSaveMs, hostCallLimitMs);

    // The first save: the live rack and the editor's chain.
    auto saved = juce::AudioProcessor::getXmlFromBinary (before.getData(), int (before.getSize()));
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (rackPositions (*saved), 2);
    auto* chains = saved->getChildByName ("chains");
    ASSERT_NE (chains, nullptr);
    ASSERT_NE (chains->getChildByName ("RackA"), nullptr);
    ASSERT_EQ (chains->getChildByName ("RackA")->getNumChildElements(), 1);
    EXPECT_EQ (chains->getChildByName ("RackA")->getChildElement (0)->getIntAttribute ("id"), 9);

    // The restore set the parameters at once; the save after it holds them,
    // the emptied rack and the restored chains.
    const auto parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        ASSERT_EQ (parameters[i]->getValue(), values[0][std::size_t (i)]);
    auto restored = juce::AudioProcessor::getXmlFromBinary (after.getData(), int (after.getSize()));
    ASSERT_NE (restored, nullptr);
    ASSERT_NE (restored->getChildByName ("settings"), nullptr);
    EXPECT_EQ (restored->getChildByName ("settings")->getIntAttribute ("version"), MainProcessor::versionCode);
    EXPECT_EQ (rackPositions (*restored), 0);
    ASSERT_NE (restored->getChildByName ("chains"), nullptr);
    EXPECT_EQ (restored->getChildByName ("chains")->getChildByName ("RackA")->getNumChildElements(), 0);
    int params = 0;
    for (const auto* child : restored->getChildWithTagNameIterator ("PARAM"))
        params += child->getStringAttribute ("id").isNotEmpty() ? 1 : 0;
    EXPECT_EQ (params, parameters.size());

    // The rack is emptied, and the chains replaced, once the message thread runs.
    EXPECT_TRUE (pumpUntil ([&] { return store.state.getChildWithName ("rack").getNumChildren() == 0; }, failAfterMs));
    EXPECT_EQ (processor.getSession().getEditorState().getChildByName ("RackA")->getNumChildElements(), 0);
}

// The host's thread saves and restores all the while the message thread
// edits the chain: the rack's positions and the editor's chain description.
// Under the thread sanitizer any touch of what the message thread owns from
// the host's thread is reported; every save is whole, and a save made once
// the message thread has finished an edit holds that edit.
TEST (ProcessorStateThreads, AHostThreadSavesAndRestoresWhileTheMessageThreadEditsTheChain)
{
    MainProcessor processor (testOptions());
    auto& session = processor.getSession();
    auto& store = processor.getParameterState();
    // A stand-in for the editor: it writes the rack into the active chain.
    session.setEditorStateWriter ([&] {
        auto* chain = session.getEditorState().getChildByName ("RackA");
        chain->deleteAllChildElements();
        for (const auto& position : store.state.getChildWithName ("rack"))
            chain->createNewChildElement ("Single")->setAttribute ("id", (int) position.getProperty ("left"));
        return true;
    });
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    constexpr int cycles = 200;
    std::atomic<int> done { 0 };
    std::atomic<bool> wholeEveryTime { true };
    std::thread host ([&] {
        for (int i = 0; i < cycles; ++i)
        {
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), int (saved.getSize()));
            if (xml == nullptr || xml->getChildByName ("rack") == nullptr || xml->getChildByName ("chains") == nullptr)
                wholeEveryTime.store (false);
            if (i % 10 == 9)
                processor.setStateInformation (state.getData(), int (state.getSize()));
            done.fetch_add (1);
        }
    });
    int edits = 0;
    while (done.load() < cycles && edits < 100000)
    {
        auto rack = store.state.getChildWithName ("rack");
        if (rack.getNumChildren() < 4)
            rack.appendChild (session.createRackPosition (1 + edits % 7, 1 + edits % 7), nullptr);
        else
            rack.removeAllChildren (nullptr);
        ++edits;
        pumpFor (1);
    }
    host.join();
    EXPECT_EQ (done.load(), cycles);
    EXPECT_TRUE (wholeEveryTime.load());

    // Once the message thread has finished an edit, a save from the host's
    // thread holds it in the rack and in the chain.
    ASSERT_TRUE (pumpPosted (failAfterMs));
    auto rack = store.state.getChildWithName ("rack");
    rack.removeAllChildren (nullptr);
    for (int id : { 3, 5, 6 })
        rack.appendChild (session.createRackPosition (id, id), nullptr);
    ASSERT_TRUE (pumpPosted (failAfterMs));
    juce::MemoryBlock saved;
    std::thread ([&] { processor.getStateInformation (saved); }).join();
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), int (saved.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (rackPositions (*xml), 3);
    auto* chain = xml->getChildByName ("chains")->getChildByName ("RackA");
    ASSERT_EQ (chain->getNumChildElements(), 3);
    EXPECT_EQ (chain->getChildElement (2)->getIntAttribute ("id"), 6);
    session.setEditorStateWriter ({});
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

// A host deletes the plug-in on a thread of its own while a web job still
// runs: the session waits for its jobs and its thread, which takes seconds
// with a server that never answers. With an editor once open the message
// thread is the host's GUI thread, so it must not be held meanwhile: here a
// job that the session is waiting for asks the message thread to answer.
TEST (ProcessorStateThreads, TheMessageThreadAnswersWhileADeletedPlugInsSessionEnds)
{
    auto processor = std::make_unique<MainProcessor> (testOptions());
    std::atomic<bool> answeredDuringDeletion { false };
    juce::WaitableEvent jobStarted, jobEnded;
    processor->getSession().getWebJobs().addJob ([&] {
        jobStarted.signal();
        // The session asks its jobs to end once its own end has begun.
        auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) failAfterMs;
        while (! job->shouldExit() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (1);
        if (job->shouldExit())
        {
            auto answered = std::make_shared<juce::WaitableEvent>();
            juce::MessageManager::callAsync ([answered] { answered->signal(); });
            // Shorter than the session's wait for its jobs: an answer after
            // it ran out counts for nothing.
            answeredDuringDeletion.store (answered->wait (3000));
        }
        jobEnded.signal();
    });
    // A job not yet running when the session ends is dropped unrun.
    ASSERT_TRUE (jobStarted.wait (failAfterMs));

    std::atomic<bool> done { false };
    std::thread host ([&] {
        processor.reset();
        done.store (true);
    });
    const bool finished = pumpUntil ([&] { return done.load(); }, 3 * failAfterMs);
    host.join();
    ASSERT_TRUE (finished);
    EXPECT_TRUE (jobEnded.wait (failAfterMs));
    EXPECT_TRUE (answeredDuringDeletion.load()) << "the message thread was held while the session ended";
}

