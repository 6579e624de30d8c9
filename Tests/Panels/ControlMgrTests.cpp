#include "ControlMgr.h"
#include "ControlValue.h"
#include "DecimalCommaLocale.h"
#include "DirtyFlags.h"
#include "MessagePump.h"
#include "ParamEntry.h"
#include "SimSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <utility>

using rkw::test::failAfterMs;
using rkw::test::pumpUntil;
using rkw::test::SimSession;
using Id = ClientAudio::msg_base;

namespace
{
// Unit 1 of the default scenario, "API_5500_1": 22 stepped controls; index 1
// ("Lo Gain Left") runs 0..10 in steps of 1, index 0 ("Lo Freq Left") 0..6.
constexpr int numApiControls = 22;

struct Sent
{
    int index;
    float value;
    bool operator== (const Sent& o) const { return index == o.index && value == o.value; }
};

std::vector<Sent> setControls (SimSession& s)
{
    std::vector<Sent> out;
    for (auto& m : s.received (Id::SET_CONTROL))
    {
        EXPECT_EQ (m->set_control().equip_id(), SimSession::apiUnit);
        out.push_back ({ m->set_control().control_index(), m->set_control().value() });
    }
    std::sort (out.begin(), out.end(), [] (auto& a, auto& b) { return a.index < b.index; });
    return out;
}

std::vector<Sent> entriesOf (const ClientAudio::msg_base& m)
{
    std::vector<Sent> out;
    for (auto& c : m.controls().controls())
    {
        EXPECT_EQ (c.equip_id(), 0) << "entries carry no equipment id of their own";
        out.push_back ({ c.control_index(), c.value() });
    }
    return out;
}

std::unique_ptr<juce::XmlElement> paramsXml (std::initializer_list<std::pair<const char*, const char*>> entries)
{
    auto element = std::make_unique<juce::XmlElement> ("Preset");
    for (auto& [id, value] : entries)
    {
        auto* p = element->createNewChildElement ("PARAM");
        if (id != nullptr)
            p->setAttribute ("id", id);
        if (value != nullptr)
            p->setAttribute ("value", value);
    }
    return element;
}

struct ControlMgrOnSim : ::testing::Test
{
    SimSession sim;
    std::unique_ptr<ControlMgr> mgr;

    void SetUp() override
    {
        ASSERT_NE (sim.unit(), nullptr) << "the simulator did not grant the session";
        mgr = std::make_unique<ControlMgr> (sim.session(), sim.unit());
        ASSERT_EQ ((int) mgr->getParams().size(), numApiControls);
    }

    juce::RangedAudioParameter& param (int i) { return *mgr->getParams()[(size_t) i]; }

    // Waits for count messages of id and for the batch to have left; then a
    // further batch tick must add nothing, and a flush makes extra ones show.
    void settle (int id, size_t count)
    {
        ASSERT_TRUE (pumpUntil ([&] { return sim.received (id).size() >= count && ! mgr->hasPendingChanges(); },
                                failAfterMs));
        mgr->timerCallback (ControlMgr::batchTimerId);
        ASSERT_TRUE (sim.flush());
    }

    // Lets the pending batch leave and waits until it has arrived.
    void drain()
    {
        ASSERT_TRUE (pumpUntil ([&] { return ! mgr->hasPendingChanges(); }, failAfterMs));
        ASSERT_TRUE (sim.flush());
    }
};
}

TEST (DirtyFlags, OpensOneBatchPerRoundAndKeepsEveryMark)
{
    DirtyFlags flags (4);
    EXPECT_TRUE (flags.mark (2)) << "the first mark opens the batch";
    EXPECT_FALSE (flags.mark (2));
    EXPECT_FALSE (flags.mark (0));
    for (int bad : { -1, 4, 1000 })
        EXPECT_FALSE (flags.mark (bad));

    flags.closeBatch();
    EXPECT_TRUE (flags.mark (3)) << "a mark after closing opens the next batch";
    EXPECT_TRUE (flags.take (0));
    EXPECT_TRUE (flags.take (2));
    EXPECT_TRUE (flags.take (3));
    EXPECT_FALSE (flags.take (1));
    EXPECT_FALSE (flags.take (2)) << "taken once";
    flags.mark (1);
    flags.clear();
    EXPECT_FALSE (flags.isMarked (1));
    EXPECT_TRUE (flags.mark (1));
}

TEST (ControlValueTest, ConvertsClampsAndSnapsIntoTheParametersRange)
{
    juce::AudioParameterFloat stepped ({ "s", 1 }, "s", juce::NormalisableRange<float> (0.0f, 10.0f, 1.0f), 0.0f);
    juce::AudioParameterFloat skewed ({ "k", 1 }, "k", juce::NormalisableRange<float> (20.0f, 20000.0f, 0.0f, 0.25f), 20.0f);
    juce::AudioParameterFloat flat ({ "f", 1 }, "f", juce::NormalisableRange<float> (3.0f, 3.0f), 3.0f);
    const struct { juce::RangedAudioParameter* p; float normalised; double expected; } cases[] = {
        { &stepped, 0.5f, 5.0 },  { &stepped, 0.54f, 5.0 }, { &stepped, 0.56f, 6.0 },
        { &stepped, 1.7f, 10.0 }, { &stepped, -2.0f, 0.0 }, { &stepped, std::nanf (""), 0.0 },
        { &skewed, 0.0f, 20.0 },  { &skewed, 1.0f, 20000.0 }, { &skewed, 0.5f, 20.0 + 19980.0 * std::pow (0.5, 4.0) },
        { &flat, 0.5f, 3.0 },
    };
    for (auto& c : cases)
        EXPECT_NEAR (ControlValue::fromNormalised (*c.p, c.normalised), c.expected, 1e-3)
            << c.p->paramID << " at " << c.normalised;
}

TEST (ParamEntryTest, SavedValuesReadTheSameUnderADecimalCommaLocaleAsInC)
{
    struct Row
    {
        const char* text;
        bool usable;
        float value;
    };
    // Saved files always hold a decimal point; a comma is no number anywhere.
    const Row rows[] = {
        { "0.25", true, 0.25f },
        { " 1e-3 ", true, 0.001f },
        { "0.3333333432674408", true, 0.3333333432674408f },
        { "-0.5e-1", true, 0.0f },
        { "0,25", false, 0.0f },
        { "1.", true, 1.0f },
        // Exponents longer than any int: read as the infinity or zero they are.
        { "1e99999999999999999999", false, 0.0f },
        { "5e-99999999999999999999", true, 0.0f },
        { "1e000000000000000000001", true, 1.0f },
    };
    const auto check = [&rows] (const char* where)
    {
        for (const auto& row : rows)
        {
            juce::XmlElement element ("PARAM");
            element.setAttribute ("id", 3);
            element.setAttribute ("value", row.text);
            const auto entry = ParamEntry::read (element, numApiControls);
            EXPECT_EQ (entry.isUsable(), row.usable) << where << ": " << row.text << ": " << entry.problem;
            if (row.usable)
            {
                EXPECT_EQ (entry.value, row.value) << where << ": " << row.text;
            }
        }
    };
    check ("C locale");
    rkw::test::DecimalCommaLocale german;
    if (! german.isActive())
        GTEST_SKIP() << rkw::test::DecimalCommaLocale::name << " is not installed (Tools/setup.sh generates it)";
    check (rkw::test::DecimalCommaLocale::name);
}

TEST_F (ControlMgrOnSim, ChangesWithinOneBatchLeaveOnceEachWithTheirLastValue)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, float>> changes;
        std::vector<Sent> expected;
    };
    std::vector<Case> cases = {
        { "one knob through 50 values", {}, { { 1, 7.0f } } },
        { "three controls", { { 0, 0.5f }, { 1, 0.2f }, { 4, 1.0f } }, { { 0, 3.0f }, { 1, 2.0f }, { 4, 10.0f } } },
    };
    for (int i = 0; i < 49; ++i)
        cases[0].changes.push_back ({ 1, (float) i / 49.0f });
    cases[0].changes.push_back ({ 1, 0.7f });

    for (auto& c : cases)
    {
        sim.sim().clearRecords();
        for (auto& [index, value] : c.changes)
            param (index).setValueNotifyingHost (value);
        // A panel's own timer tick is no batch tick.
        mgr->timerCallback (1);
        EXPECT_TRUE (sim.received (Id::SET_CONTROL).empty()) << c.name;
        EXPECT_TRUE (mgr->hasPendingChanges()) << c.name;

        settle (Id::SET_CONTROL, c.expected.size());
        EXPECT_EQ (setControls (sim), c.expected) << c.name;
        EXPECT_FALSE (mgr->hasPendingChanges()) << c.name;
    }
}

TEST_F (ControlMgrOnSim, LoadStateSendsOneControlsMessageAndNoSetControl)
{
    // A change just before the load is discarded with the batch (the batch
    // timer runs on this thread, so it cannot tick before the load).
    param (5).setValueNotifyingHost (1.0f);
    ASSERT_TRUE (mgr->hasPendingChanges());
    sim.sim().clearRecords();

    auto preset = paramsXml ({ { "0", "0.5" }, { "3", "0.5" } });
    mgr->loadState (preset.get());

    settle (Id::CONTROLS, 1);
    const auto controls = sim.received (Id::CONTROLS);
    ASSERT_EQ (controls.size(), 1u);
    EXPECT_EQ (controls[0]->controls().equip_id(), SimSession::apiUnit);
    EXPECT_EQ (entriesOf (*controls[0]), (std::vector<Sent> { { 0, 3.0f }, { 3, 3.0f } }));
    EXPECT_TRUE (sim.received (Id::SET_CONTROL).empty());
    EXPECT_FLOAT_EQ (param (0).getValue(), 0.5f);
    EXPECT_FLOAT_EQ (param (3).getValue(), 0.5f);
}

TEST_F (ControlMgrOnSim, LoadStateWithoutElementResendsEveryCurrentValueInOrder)
{
    param (1).setValueNotifyingHost (0.3f);
    drain();
    sim.sim().clearRecords();

    mgr->loadState (nullptr);
    settle (Id::CONTROLS, 1);
    const auto controls = sim.received (Id::CONTROLS);
    ASSERT_EQ (controls.size(), 1u);
    const auto entries = entriesOf (*controls[0]);
    ASSERT_EQ ((int) entries.size(), numApiControls);
    for (int i = 0; i < numApiControls; ++i)
    {
        EXPECT_EQ (entries[(size_t) i].index, i);
        EXPECT_FLOAT_EQ (entries[(size_t) i].value, (float) ControlValue::current (param (i)));
    }
    EXPECT_FLOAT_EQ (entries[1].value, 3.0f);
    EXPECT_TRUE (sim.received (Id::SET_CONTROL).empty());
}

TEST_F (ControlMgrOnSim, UntrustedEntriesAreSkippedAndLoggedAndListeningResumes)
{
    std::vector<float> before;
    for (int i = 0; i < numApiControls; ++i)
    {
        param (i).setValueNotifyingHost (0.2f);
        before.push_back (param (i).getValue());
    }
    drain();
    sim.sim().clearRecords();

    auto& log = sim.log();
    auto preset = paramsXml ({
        { "-1", "0.5" }, { "22", "0.5" }, { "99999999999999999999", "0.5" }, { "abc", "0.5" }, { "2.5", "0.5" },
        { "2", "nan" }, { "3", "inf" }, { "4", "-inf" }, { "5", "1e999" }, { "6", "abc" },
        { "7", "1.5" }, { "8", "-3" }, { "9", nullptr }, { nullptr, "0.5" },
    });
    mgr->loadState (preset.get());

    EXPECT_EQ (log.countContaining ("control mgr, load state, entry skipped"), 11);
    EXPECT_EQ (log.countContaining ("entry skipped: id missing"), 1);
    settle (Id::CONTROLS, 1);
    const auto controls = sim.received (Id::CONTROLS);
    ASSERT_EQ (controls.size(), 1u);
    // Clamped to the ends, a missing value is 0; an entry without an id is skipped.
    EXPECT_EQ (entriesOf (*controls[0]), (std::vector<Sent> { { 7, 1.0f }, { 8, 0.0f }, { 9, 0.0f } }));
    for (int skipped : { 0, 2, 3, 4, 5, 6 })
        EXPECT_FLOAT_EQ (param (skipped).getValue(), before[(size_t) skipped]) << skipped;
    EXPECT_FLOAT_EQ (param (7).getValue(), 1.0f);
    EXPECT_FLOAT_EQ (param (8).getValue(), 0.0f);
    EXPECT_TRUE (sim.received (Id::SET_CONTROL).empty());

    // Listening and the batch timer are back.
    param (10).setValueNotifyingHost (1.0f);
    settle (Id::SET_CONTROL, 1);
    EXPECT_EQ (setControls (sim), (std::vector<Sent> { { 10, 2.0f } }));
}

TEST_F (ControlMgrOnSim, SavedStateAppendsAfterExistingChildrenAndLoadsInDocumentOrder)
{
    juce::XmlElement element ("Single");
    element.createNewChildElement ("PARAM")->setAttribute ("id", 1);
    element.getChildElement (0)->setAttribute ("value", 0.9);
    param (1).setValueNotifyingHost (0.1f);
    mgr->saveState (element);

    ASSERT_EQ (element.getNumChildElements(), 1 + numApiControls);
    auto* first = element.getChildElement (1);
    EXPECT_EQ (first->getStringAttribute ("id"), "0");
    EXPECT_EQ (first->getStringAttribute ("name"), "API_5500_1: Lo Freq Left");
    EXPECT_FLOAT_EQ ((float) element.getChildElement (2)->getDoubleAttribute ("value"), param (1).getValue());

    sim.sim().clearRecords();
    mgr->loadState (&element);
    settle (Id::CONTROLS, 1);
    const auto entries = entriesOf (*sim.received (Id::CONTROLS).at (0));
    ASSERT_EQ ((int) entries.size(), 1 + numApiControls);
    EXPECT_EQ (entries[0], (Sent { 1, 9.0f }));
    EXPECT_EQ (entries[2], (Sent { 1, 1.0f })) << "the later entry of one index is applied last";
    EXPECT_FLOAT_EQ (param (1).getValue(), 0.1f);
}

TEST (ControlMgrNoParameters, AUnitWithoutAGroupBindsToNothingAndWritesNothing)
{
    SimSession sim (false);
    ClientAudio::equip_info unknown;
    unknown.set_short_name ("NO_SUCH_UNIT_1");
    ControlMgr none (sim.session(), std::make_shared<rkw::Equip> (unknown, false));
    EXPECT_TRUE (none.getParams().empty());
    juce::XmlElement empty ("Single");
    none.saveState (empty);
    none.loadState (nullptr);
    EXPECT_EQ (empty.getNumChildElements(), 0);
}

TEST (ControlMgrUngranted, ChangesWhileNotGrantedAreLostNotResentLater)
{
    SimSession sim (false);
    ClientAudio::equip_info info;
    info.set_equip_id (SimSession::apiUnit);
    info.set_short_name ("API_5500_1");
    ControlMgr mgr (sim.session(), std::make_shared<rkw::Equip> (info, false));
    mgr.getParams()[0]->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (pumpUntil ([&] { return ! mgr.hasPendingChanges(); }, failAfterMs))
        << "the batch is cleared even though nothing was sent";

    ASSERT_TRUE (sim.connect());
    mgr.getParams()[1]->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return ! sim.received (Id::SET_CONTROL).empty() && ! mgr.hasPendingChanges(); },
                            failAfterMs));
    ASSERT_TRUE (sim.flush());
    const auto sent = sim.received (Id::SET_CONTROL);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0]->set_control().control_index(), 1);
}

TEST_F (ControlMgrOnSim, AutomationOnAnotherThreadDuringLoadStateIsSafe)
{
    std::atomic<bool> stop { false };
    std::atomic<int> changes { 0 };
    auto* p0 = &param (0);
    auto* p1 = &param (1);
    std::thread automation ([&] {
        int i = 0;
        while (! stop.load())
        {
            (i % 2 == 0 ? p0 : p1)->setValueNotifyingHost ((float) (i % 11) / 10.0f);
            ++i;
            changes.store (i);
            std::this_thread::yield();
        }
    });

    auto preset = paramsXml ({ { "1", "0.5" }, { "2", "0.5" } });
    constexpr int loads = 20;
    for (int i = 0; i < loads; ++i)
    {
        mgr->loadState (i % 2 == 0 ? preset.get() : nullptr);
        // The message loop runs while the automation goes on.
        const int seen = changes.load();
        EXPECT_TRUE (pumpUntil ([&] { return changes.load() > seen + 10; }, failAfterMs));
    }
    stop.store (true);
    automation.join();
    EXPECT_GT (changes.load(), 0);

    settle (Id::CONTROLS, loads);
    EXPECT_EQ (sim.received (Id::CONTROLS).size(), (size_t) loads);

    // Still bound afterwards: the last automated values leave in a batch.
    sim.sim().clearRecords();
    param (7).setValueNotifyingHost (1.0f);
    settle (Id::SET_CONTROL, 1);
    bool sawSeven = false;
    for (auto& s : setControls (sim))
        sawSeven = sawSeven || s == Sent { 7, 1.0f };
    EXPECT_TRUE (sawSeven);
}

namespace
{
// The most the kernel lets one socket buffer on the sending side.
std::size_t largestSendBuffer()
{
    std::size_t low = 0, initial = 0, most = 0;
    std::ifstream ("/proc/sys/net/ipv4/tcp_wmem") >> low >> initial >> most;
    return std::max<std::size_t> (most, 4u << 20);
}
}

TEST (ControlMgrFullQueue, AFullSendQueueIsLoggedClearsTheBatchAndSendingResumesOnceItDrains)
{
    // The session's own periodic requests would meet the full queue on the
    // "Session" thread and close the connection; they are kept out of the way,
    // and so is the pause the session reports when no audio blocks come.
    rkw::SessionOptions options;
    options.statusTimerMs = 600000;
    options.pingTimerMs = 600000;
    options.graceMs = 600000;
    // A tiny receive buffer at the simulator, so that when it stops reading
    // the client's writes back up within the client's send buffer.
    SimSession sim (true, [] (rkw::sim::Scenario& s) { s.receiveBufferBytes = 4096; }, options);
    auto& log = sim.log();
    ASSERT_NE (sim.unit(), nullptr) << "the simulator did not grant the session";
    ControlMgr mgr (sim.session(), sim.unit());
    auto sender = sim.session().getSender();
    ASSERT_NE (sender, nullptr);
    // A short queue fills, and drains once the simulator reads again, in
    // moments on any build; the limit's own size is the Sender tests' matter.
    sender->setQueueLimit (64);
    // The connection's opening messages (the rack configuration leaves from
    // the message thread) are out before the queue is filled.
    ASSERT_TRUE (pumpUntil (
        [&] {
            return ! sim.received (Id::CONFIGURE).empty() && ! sim.received (Id::SET_CODEC).empty()
                   && ! sim.received (Id::PLAYBACK_STATUS).empty();
        },
        failAfterMs));

    rkw::sim::SimFault stop;
    stop.action = rkw::sim::SimFault::Action::stopReading;
    stop.durationMs = 0.0;
    sim.sim().setFault (stop);

    // The simulator stops after the next frame it reads (this one); then one
    // frame larger than the socket can ever buffer leaves the queue and hangs
    // in its write. Everything queued after it stays queued while the peer
    // does not read, so the queue's size only grows: no timing assumption.
    const auto filler = rkw::makeEnvelope (Id::QUEUE_SIZE);
    sender->push (filler);
    const auto jamBytes = std::min<std::size_t> (3 * largestSendBuffer(), 60u << 20);
    auto jam = rkw::makeEnvelope (Id::AUDIO_FILE_DATA);
    jam->mutable_audio_file_data()->set_data (std::string (jamBytes, '\x5a'));
    sender->push (jam);
    jam.reset();
    ASSERT_TRUE (pumpUntil ([&] { return sender->countQueuedFileData() == 0; }, failAfterMs))
        << "the send thread is not writing";

    bool full = false;
    for (std::size_t i = 0; i <= sender->getQueueLimit() + 1 && ! full; ++i)
    {
        try
        {
            sender->push (filler);
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ (e.what(), "send, queue full");
            full = true;
        }
    }
    ASSERT_TRUE (full);
    ASSERT_GT (sender->queueSize(), sender->getQueueLimit());

    sim.sim().clearRecords();

    // The batch timer meets the full queue: the message is dropped and logged,
    // the batch cleared, and nothing escapes into the message loop.
    mgr.getParams()[1]->setValueNotifyingHost (0.3f);
    ASSERT_TRUE (mgr.hasPendingChanges());
    EXPECT_TRUE (pumpUntil ([&] { return log.countContaining ("ERROR, send, queue full, dropped: SET_CONTROL") == 1; },
                            failAfterMs));
    EXPECT_FALSE (mgr.hasPendingChanges());

    // So does loadState's CONTROLS message; the preset's values still apply.
    auto preset = paramsXml ({ { "0", "0.5" } });
    mgr.loadState (preset.get());
    EXPECT_EQ (log.countContaining ("ERROR, send, queue full, dropped: CONTROLS"), 1);

    // Any other sender on the message thread drops its message the same way,
    // the bounce requests too, which bypass the file store's gate.
    sim.session().sendConfiguration();
    EXPECT_EQ (log.countContaining ("ERROR, send, queue full, dropped: CONFIGURE"), 1);
    EXPECT_NO_THROW (sim.session().sendStartBounce (48000, 24, 2, 5, 0));
    EXPECT_NO_THROW (sim.session().sendStartFileSetBounce ("sets/a", 48000, 24, 2, 5, 0));
    EXPECT_NO_THROW (sim.session().sendCancelBounce());
    EXPECT_EQ (log.countContaining ("ERROR, send, queue full, dropped: START_BOUNCE"), 1);
    EXPECT_EQ (log.countContaining ("ERROR, send, queue full, dropped: START_FILE_SET_BOUNCE"), 1);
    EXPECT_EQ (log.countContaining ("ERROR, send, queue full, dropped: CANCEL_BOUNCE"), 1);
    EXPECT_FLOAT_EQ (mgr.getParams()[0]->getValue(), 0.5f);
    EXPECT_FALSE (mgr.hasPendingChanges());
    EXPECT_EQ (sim.session().getConnectionState(), 2);

    rkw::sim::SimFault resume;
    resume.action = rkw::sim::SimFault::Action::resumeReading;
    sim.sim().setFault (resume);
    ASSERT_TRUE (pumpUntil ([&] { return sender->queueSize() == 0; }, failAfterMs)) << sender->queueSize() << " still queued";
    ASSERT_EQ (sim.session().getConnectionState(), 2) << "the stall cost the connection";

    // A later change sends again, with its own value only. A flush behind
    // it arrives after everything queued before, so by then the lost batch
    // and the lost CONTROLS would have arrived too, had they been queued.
    mgr.getParams()[4]->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return ! mgr.hasPendingChanges(); }, failAfterMs));
    ASSERT_TRUE (sim.flush());
    EXPECT_EQ (setControls (sim), (std::vector<Sent> { { 4, 10.0f } }));
    EXPECT_TRUE (sim.received (Id::CONTROLS).empty());
    EXPECT_TRUE (sim.received (Id::START_BOUNCE).empty());
    EXPECT_TRUE (sim.received (Id::CANCEL_BOUNCE).empty());
    EXPECT_EQ (log.countContaining ("ERROR, send, queue full"), 6);
}
