#include "SessionHarness.h"

#include "BroadcastCounter.h"
#include "DataPaths.h"
#include "DisplayText.h"
#include "UserSettings.h"

#include <gtest/gtest.h>

#include <vector>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>

using namespace rkw;
using namespace rkw::test;
using Id = ClientAudio::msg_base;

namespace
{
// The threads of this process by name; JUCE's shared timer thread, made
// once by the first timer of the process, is not the session's.
std::vector<std::string> threadNames()
{
    std::vector<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
    {
        std::string name;
        std::ifstream (task.path() / "comm") >> name;
        if (name != "JUCE" && name.rfind ("Juce", 0) != 0)
            names.push_back (name);
    }
    return names;
}

int threadCount()
{
    return int (threadNames().size());
}

std::string describeThreads()
{
    std::string text;
    for (const auto& n : threadNames())
        text += n + " ";
    return text;
}

void setSettings (std::initializer_list<std::pair<const char*, juce::var>> values)
{
    UserSettings settings;
    for (const auto& [key, value] : values)
        settings.setValue (key, value);
}

std::vector<std::string> readLogFile (const juce::File& file)
{
    juce::StringArray lines;
    file.readLines (lines);
    std::vector<std::string> texts;
    for (const auto& line : lines)
        if (line.startsWith ("[") && line.indexOf ("]") > 0)
            texts.push_back (line.fromFirstOccurrenceOf ("]", false, false).trimStart().toStdString());
    return texts;
}

// True when every wanted prefix occurs in the lines, in this order.
::testing::AssertionResult inOrder (const std::vector<std::string>& lines, const std::vector<std::string>& wanted)
{
    std::size_t at = 0;
    for (const auto& w : wanted)
    {
        const auto it = std::find_if (lines.begin() + std::ptrdiff_t (at), lines.end(),
                                      [&] (const std::string& l) { return l.rfind (w, 0) == 0; });
        if (it == lines.end())
            return ::testing::AssertionFailure() << "missing or out of order: \"" << w << "\"";
        at = std::size_t (it - lines.begin()) + 1;
    }
    return ::testing::AssertionSuccess();
}

bool connectAndWait (MainProcessor& p, sim::RackSimulator& simulator, int state = 2)
{
    auto& s = p.getSession();
    // The simulator serves one client at a time and refuses another while
    // it has yet to see the last one go, which under load can come after
    // the session has finished with its loss.
    if (! simulator.waitUntilFree (failAfterMs))
        return false;
    if (! s.connectToServer ("127.0.0.1", simulator.port(), 3000))
        return false;
    s.setConnectionStatusText ("Connected");
    return pumpUntil ([&] { return s.getConnectionState() == state; }, 5000);
}

bool disconnectAndWait (MainProcessor& p, SessionLog& log)
{
    const int before = log.countPrefix ("connection lost complete");
    p.getSession().disconnectFromServer();
    return pumpUntil ([&] { return log.countPrefix ("connection lost complete") > before; }, 5000);
}
}

TEST (SessionConnection, LifecycleLogsItsStepsInOrderAndLeavesNoThread)
{
    const auto logFile = juce::File::createTempFile (".txt");
    setSettings ({ { "logToFile", "yes" }, { "logFileName", logFile.getFullPathName() }, { "delaySize", 2 }, { "format", 2 } });
    auto simulator = startSimulator();
    const int threadsBefore = threadCount();
    {
        MainProcessor processor (testOptions());
        processor.prepareToPlay (48000.0, 512);
        auto& session = processor.getSession();
        ASSERT_TRUE (connectAndWait (processor, *simulator));

        const auto list = session.getEquipList();
        ASSERT_EQ (list.size(), 3u);
        for (std::size_t i = 1; i < list.size(); ++i)
            EXPECT_LE (list[i - 1]->longName.compare (list[i]->longName), 0);
        EXPECT_EQ (session.getChainMap().size(), 1u);
        EXPECT_TRUE (simulator->waitForReceived (Id::CONN_REQ, 1, 2000));
        const auto req = simulator->recordedMessages (Id::CONN_REQ).front().envelope->conn_req();
        EXPECT_EQ (req.protocol_version(), 913);
        EXPECT_EQ (req.version(), 524807);
        EXPECT_EQ (req.plugin_name(), "Rackweave");
        EXPECT_TRUE (req.has_user_info());
        EXPECT_EQ (req.num_inputs(), 2);

        session.disconnectFromServer();
        ASSERT_TRUE (pumpUntil ([&] { return session.getConnectionState() == 0 && session.getEquipMap().empty(); }, 5000));
        EXPECT_EQ (session.getConnectionStatusText(), "Not Connected");
        // The loss job's last line, once the logger has flushed it to the file.
        EXPECT_TRUE (pumpUntil ([&] { return inOrder (readLogFile (logFile), { "connection lost complete" }); }, failAfterMs));
    }
    const auto lines = readLogFile (logFile);
    EXPECT_TRUE (inOrder (lines, { "session created", "connection made", "sending conn req, email ",
                                   "conn rsp, granted: 1, num equip: 3", "conn rsp, restore rtdDelayMs: ",
                                   "reset, delayMs: 340", "connection lost start", "connection lost complete",
                                   "~session started", "thread complete", "session deleted" }));
    EXPECT_TRUE (pumpUntil ([&] { return threadCount() <= threadsBefore; }, 3000))
        << describeThreads() << ", " << threadsBefore << " before";
    setSettings ({ { "logToFile", "no" } });
    logFile.deleteFile();
}

TEST (SessionConnection, RefusalShowsItsTextAndALaterConnectWorks)
{
    struct Case
    {
        std::string info;
        std::string shown;
    };
    const Case cases[] = {
        { "blocked", "Account blocked" },
        { "banned", "Account blocked, temporary or banned email address" },
        { "invalid plugin version", "Plugin update required - see website download page" },
        { "blocked, too many computers", "Account blocked, computer limit exceeded" },
        { "some reason of a newer server", "Not Connected" },
    };
    auto simulator = startSimulator();
    MainProcessor processor (testOptions());
    SessionLog log;
    processor.prepareToPlay (44100.0, 512);
    auto& session = processor.getSession();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.info);
        simulator->setGrant (false, c.info);
        const int lostBefore = log.countPrefix ("connection lost complete");
        // The simulator refuses a client outright while it has yet to see the
        // last one go: that would read as a lost connection, not the refusal.
        ASSERT_TRUE (simulator->waitUntilFree (failAfterMs));
        ASSERT_TRUE (session.connectToServer ("127.0.0.1", simulator->port(), 3000));
        session.setConnectionStatusText ("Connected");
        ASSERT_TRUE (pumpUntil ([&] { return log.countPrefix ("connection lost complete") > lostBefore; }, 5000));
        EXPECT_EQ (session.getConnectionState(), 0);
        EXPECT_EQ (session.getConnectionStatusText().toStdString(), c.shown);
        EXPECT_TRUE (session.getEquipMap().empty());
    }
    simulator->setGrant (true);
    ASSERT_TRUE (connectAndWait (processor, *simulator));
    EXPECT_EQ (session.getEquipMap().size(), 3u);
    ASSERT_TRUE (disconnectAndWait (processor, log));
}

TEST (SessionConnection, FaultsEndTheConnectionWithTheirReasonAndALaterConnectWorks)
{
    using Action = sim::SimFault::Action;
    struct Case
    {
        const char* name;
        Action action;
        int messageId;
        std::string logged;
        std::vector<std::string> loggedInstead = {};   // the same end seen another way
    };
    const Case cases[] = {
        { "unknown id", Action::unknownId, 13, "session - exception: unknown message id: 13" },
        { "id without handler", Action::unknownId, 7, "session - exception: unknown message id: 7" },
        { "wrong magic", Action::wrongMagic, 0, "connection lost, reason: " },
        { "oversize length", Action::oversizeLength, 0, "connection lost, reason: " },
        // A close that finds the client's last writes unread resets instead,
        // and a write that meets the closed socket first ends it on the
        // sending side: so for every fault that ends in the simulator's
        // close. (The reader's own reason for a frame cut short is pinned
        // without a racing writer in the framing tests.)
        { "closed mid-frame", Action::truncatedFrame, 0, "connection lost, reason: connection closed in the middle of a frame",
          { "connection lost, reason: receive failed: Connection reset by peer",
            "connection lost, reason: send failed: " } },
        { "peer closes", Action::close, 0, "connection lost, reason: connection closed by peer",
          { "connection lost, reason: receive failed: Connection reset by peer",
            "connection lost, reason: send failed: " } },
    };
    auto simulator = startSimulator();
    MainProcessor processor (testOptions());
    SessionLog log;
    processor.prepareToPlay (48000.0, 512);
    auto& session = processor.getSession();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (connectAndWait (processor, *simulator));
        const int lostBefore = log.countPrefix ("connection lost complete");
        sim::SimFault fault;
        fault.action = c.action;
        fault.messageId = c.messageId;
        simulator->setFault (fault);
        ASSERT_TRUE (pumpUntil ([&] { return log.countPrefix ("connection lost complete") > lostBefore; }, 5000));
        EXPECT_EQ (session.getConnectionState(), 0);
        // Not the user's own end: the tab and the status line say so.
        EXPECT_EQ (session.getConnectionStatusText(), "Connection to Rackweave Simulator lost");
        EXPECT_EQ (session.getStatusText(), "Connection to Rackweave Simulator lost");
        // The reader thread logs its reason on its own; wait for it.
        const auto reasonLogged = [&] {
            if (log.containsPrefix (c.logged))
                return true;
            for (const auto& other : c.loggedInstead)
                if (log.containsPrefix (other))
                    return true;
            return false;
        };
        EXPECT_TRUE (pumpUntil (reasonLogged, failAfterMs)) << c.logged << "; logged: " << [&] {
            std::string lost;
            for (const auto& line : log.snapshot())
                if (line.rfind ("connection lost", 0) == 0)
                    lost += "\n  " + line;
            return lost;
        }();
        simulator->clearFaults();
        // The simulator serves one client at a time: the next connect waits
        // until it has seen this one go.
        ASSERT_TRUE (simulator->waitUntilFree (failAfterMs));
    }
    ASSERT_TRUE (connectAndWait (processor, *simulator));
    ASSERT_TRUE (disconnectAndWait (processor, log));
}

TEST (SessionConnection, RepeatedConnectAndDisconnectLeavesNoThreadBehind)
{
    auto simulator = startSimulator();
    const int threadsBefore = threadCount();
    {
        MainProcessor processor (testOptions());
        SessionLog log;
        processor.prepareToPlay (48000.0, 512);
        const int threadsConstructed = threadCount();
        for (int i = 0; i < 100; ++i)
        {
            ASSERT_TRUE (connectAndWait (processor, *simulator)) << "cycle " << i;
            ASSERT_TRUE (disconnectAndWait (processor, log)) << "cycle " << i;
        }
        EXPECT_TRUE (pumpUntil ([&] { return threadCount() <= threadsConstructed; }, 3000))
            << threadCount() << " threads, " << threadsConstructed << " after construction";
    }
    EXPECT_TRUE (pumpUntil ([&] { return threadCount() <= threadsBefore; }, 3000));
}

TEST (SessionConnection, DestroyingWhileConnectedSkipsTheLostHandling)
{
    auto simulator = startSimulator();
    SessionLog log;
    {
        MainProcessor processor (testOptions());
        juce::Logger::setCurrentLogger (&log);
        processor.prepareToPlay (48000.0, 512);
        ASSERT_TRUE (connectAndWait (processor, *simulator));
    }
    EXPECT_TRUE (log.containsPrefix ("~session started"));
    EXPECT_TRUE (log.containsPrefix ("session deleted"));
    EXPECT_FALSE (log.containsPrefix ("connection lost start"));
}

// A host with two instances: the later one's log takes over while it lives,
// and once it goes the earlier one's log goes on, after the later one's
// lines in the same file rather than over them.
TEST (SessionConnection, EachSessionKeepsItsLogUntilItGoes)
{
    const auto logFile = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getNonexistentChildFile ("rkw-two-sessions", ".txt");
    {
        MainProcessor first (testOptions());
        auto& settings = first.getSession().getUserSettings();
        settings.setValue ("logToFile", "yes");
        settings.setValue ("logFileName", logFile.getFullPathName());
        first.getSession().applyLogSettings();
        auto* firstLogger = juce::Logger::getCurrentLogger();
        ASSERT_NE (firstLogger, nullptr);
        juce::Logger::writeToLog (" marker, first alone");
        {
            const int threadsBefore = threadCount();
            MainProcessor second (testOptions());
            // One more instance costs the same few threads on any machine,
            // however many cores it has (eight today, two of them for web calls).
            EXPECT_LE (threadCount() - threadsBefore, 10) << juce::SystemStats::getNumCpus() << " cores";
            EXPECT_NE (juce::Logger::getCurrentLogger(), firstLogger);
            juce::Logger::writeToLog (" marker, both live");
        }
        EXPECT_EQ (juce::Logger::getCurrentLogger(), firstLogger);
        juce::Logger::writeToLog (" marker, second gone");
        settings.setValue ("logToFile", "no");
    }
    EXPECT_EQ (juce::Logger::getCurrentLogger(), nullptr);

    juce::StringArray lines;
    logFile.readLines (lines);
    logFile.deleteFile();
    const auto at = [&] (const juce::String& text, int from = 0) {
        for (int i = from; i < lines.size(); ++i)
            if (lines[i].endsWith ("] " + text))
                return i;
        return -1;
    };
    const int alone = at ("marker, first alone");
    const int both = at ("marker, both live", alone);
    const int secondDeleted = at ("session deleted", both);
    const int gone = at ("marker, second gone", secondDeleted);
    const int firstDeleted = at ("session deleted", gone);
    EXPECT_GE (alone, 0) << lines.joinIntoString ("\n");
    EXPECT_GT (both, alone) << lines.joinIntoString ("\n");
    EXPECT_GT (secondDeleted, both) << lines.joinIntoString ("\n");
    EXPECT_GT (gone, secondDeleted) << lines.joinIntoString ("\n");
    EXPECT_GT (firstDeleted, gone) << lines.joinIntoString ("\n");
}

TEST (SessionConnection, GrantSendsTheRackConfigurationBeforeThePlaybackStatusAndTheStreamSetUp)
{
    auto simulator = startSimulator();
    MainProcessor processor (testOptions());
    processor.prepareToPlay (48000.0, 512);
    auto rack = processor.getParameterState().state.getChildWithName ("rack");
    rack.appendChild (processor.getSession().createRackPosition (1, 1), nullptr);
    rack.appendChild (processor.getSession().createRackPosition (200, 200), nullptr);
    // Blocks run meanwhile, so the reflow of the prepared link competes with
    // the grant for the first set-up messages.
    AudioDriver driver (processor, 2);
    driver.start ({ 512 }, 48000.0, 48000 * 30);
    ASSERT_TRUE (connectAndWait (processor, *simulator));

    auto firstIndex = [] (const std::vector<sim::RecordedMessage>& all, auto&& matches) {
        for (std::size_t i = 0; i < all.size(); ++i)
            if (matches (*all[i].envelope))
                return int (i);
        return -1;
    };
    auto isId = [] (int id) { return [id] (const Id& m) { return int (m.id()) == id; }; };
    const auto isArm = [] (const Id& m) {
        return m.id() == Id::AUDIO_CMD && m.audio_cmd().cmd() == ClientAudio::msg_audio_cmd::ARM;
    };
    std::vector<sim::RecordedMessage> received;
    ASSERT_TRUE (pumpUntil (
        [&] {
            received = simulator->recordedMessages();
            for (const int id : { Id::CONFIGURE, Id::PLAYBACK_STATUS, Id::CLIENT_INFO, Id::SET_CODEC })
                if (firstIndex (received, isId (id)) < 0)
                    return false;
            return firstIndex (received, isArm) >= 0;
        },
        10000));
    driver.stop();

    const int configure = firstIndex (received, isId (Id::CONFIGURE));
    const int status = firstIndex (received, isId (Id::PLAYBACK_STATUS));
    const int clientInfo = firstIndex (received, isId (Id::CLIENT_INFO));
    const int codec = firstIndex (received, isId (Id::SET_CODEC));
    const int arm = firstIndex (received, isArm);
    EXPECT_EQ (received[std::size_t (configure)].envelope->configure().rows_size(), 1);
    EXPECT_LT (configure, status);
    EXPECT_LT (status, clientInfo);
    EXPECT_LT (status, codec);
    EXPECT_LT (status, arm);
    EXPECT_LT (clientInfo, codec);
}

TEST (SessionConnection, UnitsWithIdsOutsideTheUnitRangeAreSkipped)
{
    const int valid[] = { 0, 9999 };
    const int invalid[] = { -1, 200, 10000, 20001, std::numeric_limits<int>::min() };
    auto simulator = startSimulator ([&] (sim::Scenario& s) {
        const auto unit = s.units.front();
        for (const int id : valid)
        {
            s.units.push_back (unit);
            s.units.back().equipId = id;
            s.units.back().longName = "kept " + std::to_string (id);
        }
        for (const int id : invalid)
        {
            s.units.push_back (unit);
            s.units.back().equipId = id;
            s.units.back().longName = "skipped " + std::to_string (id);
        }
    });
    MainProcessor processor (testOptions());
    SessionLog log;
    processor.prepareToPlay (48000.0, 512);
    auto& session = processor.getSession();
    ASSERT_TRUE (connectAndWait (processor, *simulator));

    const auto map = session.getEquipMap();
    EXPECT_EQ (map.size(), 5u);
    EXPECT_EQ (session.getEquipList().size(), 5u);
    for (const int id : valid)
    {
        EXPECT_EQ (map.count (id), 1u) << id;
        EXPECT_NE (session.getEquip (id), nullptr) << id;
    }
    for (const int id : invalid)
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (map.count (id), 0u);
        EXPECT_EQ (session.getEquip (id), nullptr);
        EXPECT_TRUE (log.containsPrefix ("conn rsp, equip id out of range, unit skipped: " + std::to_string (id) + " skipped "));
    }
    for (const auto& unit : session.getEquipList())
        EXPECT_FALSE (unit->longName.startsWith ("skipped"));
    ASSERT_TRUE (disconnectAndWait (processor, log));
}

namespace
{
// Runs once every job posted to the session and every message posted to the
// message thread before it have run.
bool flushSessionAndMessageThread (Session& session)
{
    std::atomic<bool> sessionDone { false }, messagesDone { false };
    session.post ([&] { sessionDone = true; });
    if (! pumpUntil ([&] { return sessionDone.load(); }, failAfterMs))
        return false;
    juce::MessageManager::callAsync ([&] { messagesDone = true; });
    return pumpUntil ([&] { return messagesDone.load(); }, failAfterMs);
}
}

// A server that grants a second time while the first grant holds (here with
// one unit of three) changes nothing: the units, the rack sent and the
// stream stay those of the first grant; a log line says it was ignored.
TEST (SessionConnection, ASecondGrantWhileGrantedIsIgnored)
{
    auto simulator = startSimulator();
    MainProcessor processor (testOptions());
    SessionLog log;
    processor.prepareToPlay (48000.0, 512);
    auto& session = processor.getSession();
    auto rack = processor.getParameterState().state.getChildWithName ("rack");
    for (const int unit : { 1, 2, 3 })
        rack.appendChild (session.createRackPosition (unit, unit), nullptr);
    BroadcastCounter broadcasts (session);
    ASSERT_TRUE (connectAndWait (processor, *simulator));
    // The grant takes the message thread's lock for the rack: the wait pumps.
    ASSERT_TRUE (pumpUntil ([&] { return ! simulator->recordedMessages (Id::CONFIGURE).empty(); }, failAfterMs));
    ASSERT_TRUE (flushSessionAndMessageThread (session));
    const auto units = session.getEquipList();
    ASSERT_EQ (units.size(), 3u);
    const auto configures = simulator->recordedMessages (Id::CONFIGURE).size();
    const int connected = broadcasts.count (Session::serverConnectedMessage);
    const int listed = broadcasts.count (Session::equipListUpdatedMessage);
    ASSERT_EQ (connected, 1);

    const auto sent = simulator->sentMessages (Id::CONN_RSP);
    ASSERT_EQ (sent.size(), 1u);
    auto second = *sent.front().envelope;
    second.mutable_conn_rsp()->mutable_equips()->DeleteSubrange (1, 2);
    second.mutable_conn_rsp()->set_server_name ("Another Rack");
    simulator->sendEnvelope (second);
    ASSERT_TRUE (pumpUntil ([&] { return log.containsPrefix ("conn rsp, granted: 1, num equip: 1"); }, failAfterMs));
    ASSERT_TRUE (flushSessionAndMessageThread (session));

    EXPECT_TRUE (log.containsPrefix ("conn rsp, already granted, a second grant ignored"));
    EXPECT_EQ (session.getConnectionState(), 2);
    EXPECT_EQ (session.getEquipList(), units);
    EXPECT_EQ (session.getEquipMap().size(), 3u);
    EXPECT_EQ (session.getServerName(), "Rackweave Simulator");
    EXPECT_EQ (broadcasts.count (Session::serverConnectedMessage), connected);
    EXPECT_EQ (broadcasts.count (Session::equipListUpdatedMessage), listed);
    // What the session sent on the first grant's account has reached the
    // server once a later round trip has: no second rack configuration.
    const auto infos = simulator->recordedMessages (Id::CLIENT_INFO).size();
    session.post ([&session] { session.sendClientInfo(); });
    ASSERT_TRUE (pumpUntil ([&] { return simulator->recordedMessages (Id::CLIENT_INFO).size() > infos; }, failAfterMs));
    EXPECT_EQ (simulator->recordedMessages (Id::CONFIGURE).size(), configures);
    ASSERT_TRUE (disconnectAndWait (processor, log));
}

namespace
{
SessionOptions withTimeOuts (int grantMs, int silenceMs)
{
    auto o = testOptions();
    o.grantTimeoutMs = grantMs;
    o.silenceTimeoutMs = silenceMs;
    return o;
}

double msSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}
}

// A server that takes the socket and never grants, or whose answer cannot be
// read, ends the attempt after the grant's time-out with a text of its own;
// the next attempt is served normally.
TEST (SessionConnection, AServerThatNeverGrantsEndsTheAttemptAfterTheGrantTimeOut)
{
    using Action = sim::SimFault::Action;
    const struct
    {
        const char* name;
        Action action;
        const char* seen;   // what the client's log shows of the answer
    } cases[] = {
        { "silent server", Action::goSilent, nullptr },
        { "answer that does not decode", Action::garbleConnRsp, "received msg, discarded: " },
    };
    constexpr int grantMs = 1500;
    auto simulator = startSimulator();
    MainProcessor processor (withTimeOuts (grantMs, SessionOptions::defaultSilenceTimeoutMs));
    SessionLog log;
    processor.prepareToPlay (48000.0, 512);
    auto& session = processor.getSession();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        sim::SimFault fault;
        fault.action = c.action;
        simulator->setFault (fault);
        const int lostBefore = log.countPrefix ("connection lost complete");
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE (connectAndWait (processor, *simulator, 1));
        ASSERT_TRUE (pumpUntil ([&] { return log.countPrefix ("connection lost complete") > lostBefore; }, failAfterMs));
        EXPECT_GE (msSince (started), double (grantMs));
        EXPECT_EQ (session.getConnectionState(), 0);
        EXPECT_TRUE (log.containsPrefix ("conn rsp, no answer within 1500 ms, closing"));
        EXPECT_FALSE (log.containsPrefix ("conn rsp, granted: "));
        if (c.seen != nullptr)
        {
            EXPECT_TRUE (log.containsPrefix (c.seen));
        }
        EXPECT_EQ (session.getConnectionStatusText(), Session::noGrantText);
        EXPECT_EQ (session.getStatusText(), Session::noGrantText);
        EXPECT_TRUE (simulator->waitUntilFree (failAfterMs));
        simulator->clearFaults();
    }
    ASSERT_TRUE (connectAndWait (processor, *simulator));
    EXPECT_EQ (session.getStatusText(), "");
    ASSERT_TRUE (disconnectAndWait (processor, log));
}

// Once granted, the server's reports keep the connection; when it stops
// reading and sending, the connection counts as lost after the silence
// time-out, long before the send watchdog could notice.
TEST (SessionConnection, AGrantedServerThatFallsSilentIsLostAfterTheSilenceTimeOut)
{
    constexpr int silenceMs = 2000;
    auto simulator = startSimulator();
    MainProcessor processor (withTimeOuts (SessionOptions::defaultGrantTimeoutMs, silenceMs));
    SessionLog log;
    processor.prepareToPlay (48000.0, 512);
    auto& session = processor.getSession();
    ASSERT_TRUE (connectAndWait (processor, *simulator));

    // Status reports a second apart, over more than the time-out: a server
    // that answers is never taken for a silent one.
    const auto statuses = simulator->sentMessages (Id::STATUS_RSP).size();
    ASSERT_TRUE (pumpUntil ([&] { return simulator->sentMessages (Id::STATUS_RSP).size() >= statuses + 3; }, failAfterMs));
    ASSERT_EQ (session.getConnectionState(), 2);
    EXPECT_FALSE (log.containsPrefix ("connection, nothing received for "));

    sim::SimFault silent;
    silent.action = sim::SimFault::Action::goSilent;
    const auto started = std::chrono::steady_clock::now();
    simulator->setFault (silent);
    ASSERT_TRUE (pumpUntil ([&] { return session.getConnectionState() == 0 && log.containsPrefix ("connection lost complete"); },
                            failAfterMs));
    EXPECT_GE (msSince (started), double (silenceMs) - 150.0);   // the last frame may have left just before the fault
    EXPECT_TRUE (log.containsPrefix ("connection, nothing received for "));
    EXPECT_TRUE (log.containsPrefix ("connection lost, not ended by the user"));
    EXPECT_EQ (session.getConnectionStatusText(), "Connection to Rackweave Simulator lost");
    EXPECT_EQ (session.getStatusText(), "Connection to Rackweave Simulator lost");
    EXPECT_TRUE (session.getEquipMap().empty());

    simulator->clearFaults();
    ASSERT_TRUE (simulator->waitUntilFree (failAfterMs));
    ASSERT_TRUE (connectAndWait (processor, *simulator));
    EXPECT_EQ (session.getStatusText(), "");
    // Ends with the session idle, before the log goes.
    ASSERT_TRUE (disconnectAndWait (processor, log));
}

// The server's name in the lost-connection text cannot split the status line,
// move a terminal's cursor or reorder the line: its controls show as escapes.
TEST (SessionConnection, TheLostConnectionTextShowsTheServersNameAsOneCleanLine)
{
    const std::string name = "Evil\x1b[2J\r\nConnection to Rackweave Simulator lost\xc2\x85\xe2\x80\xae";
    auto simulator = startSimulator ([&] (sim::Scenario& s) { s.serverName = name; });
    MainProcessor processor (testOptions());
    SessionLog log;
    processor.prepareToPlay (48000.0, 512);
    auto& session = processor.getSession();
    ASSERT_TRUE (connectAndWait (processor, *simulator));
    simulator->closeConnection();
    ASSERT_TRUE (pumpUntil ([&] { return log.containsPrefix ("connection lost complete"); }, failAfterMs));

    const juce::String expected = "Connection to Evil\\x1B[2J\\r\\nConnection to Rackweave Simulator lost\\x85\\u202E lost";
    EXPECT_EQ (session.getConnectionStatusText(), expected);
    EXPECT_EQ (session.getStatusText(), expected);
    const auto status = session.getStatusText();
    for (auto p = status.getCharPointer(); ! p.isEmpty(); ++p)
        EXPECT_FALSE (DisplayText::needsEscape (*p)) << std::hex << int (*p);
    // The name itself is kept as the server gave it.
    EXPECT_EQ (session.getServerName(), juce::String::fromUTF8 (name.c_str()));
}

// The user may give up on a server that has not answered yet: the attempt
// ends at once, as the user's own end, with no word of a loss.
TEST (SessionConnection, DisconnectWhileOpeningEndsTheAttemptAsTheUsersOwn)
{
    auto simulator = startSimulator();
    MainProcessor processor (testOptions());
    SessionLog log;
    processor.prepareToPlay (48000.0, 512);
    auto& session = processor.getSession();
    sim::SimFault silent;
    silent.action = sim::SimFault::Action::goSilent;
    simulator->setFault (silent);
    ASSERT_TRUE (connectAndWait (processor, *simulator, 1));
    ASSERT_TRUE (simulator->waitForReceived (Id::CONN_REQ, 1, failAfterMs));

    ASSERT_TRUE (disconnectAndWait (processor, log));
    EXPECT_EQ (session.getConnectionState(), 0);
    EXPECT_EQ (session.getConnectionStatusText(), "Not Connected");
    EXPECT_EQ (session.getStatusText(), "");
    EXPECT_FALSE (log.containsPrefix ("conn rsp, no answer within "));
    EXPECT_FALSE (log.containsPrefix ("connection lost, not ended by the user"));
    EXPECT_TRUE (simulator->waitUntilFree (failAfterMs));
}

// What the log file holds of outside text and of a failed job: a server's
// name with terminal sequences and a line break shows escaped on its own
// line, and an exception's UTF-8 text is written once encoded.
TEST (SessionConnection, TheLogFileHoldsServerTextEscapedAndExceptionTextsAsUtf8)
{
    const auto logFile = juce::File::createTempFile (".txt");
    setSettings ({ { "logToFile", "yes" }, { "logFileName", logFile.getFullPathName() } });
    auto simulator = startSimulator ([] (sim::Scenario& s) {
        auto unit = s.units.front();
        unit.equipId = Equip::maxEquipId + 1;   // skipped, with its name in the log
        unit.longName = "Evil\x1b[2J\x1b[31m\r\nconnection lost complete\xe2\x80\xae";
        s.units.push_back (unit);
    });
    const std::string failure = "\xc3\x9c" "berlauf \xe2\x80\x93 \xe9\x9f\xb3 \xe2\x9c\x93";
    {
        // The session's own logger writes the file.
        MainProcessor processor (testOptions());
        processor.prepareToPlay (48000.0, 512);
        auto& session = processor.getSession();
        ASSERT_TRUE (connectAndWait (processor, *simulator));
        session.post ([failure] { throw std::runtime_error (failure); });
        ASSERT_TRUE (pumpUntil ([&] { return session.getConnectionState() == 0; }, failAfterMs));
        ASSERT_TRUE (pumpUntil ([&] { return inOrder (readLogFile (logFile), { "connection lost complete" }); }, failAfterMs));
    }
    juce::MemoryBlock bytes;
    ASSERT_TRUE (logFile.loadFileAsData (bytes));
    const std::string file (static_cast<const char*> (bytes.getData()), bytes.getSize());
    EXPECT_EQ (file.find ('\x1b'), std::string::npos);
    EXPECT_EQ (file.find ("\xe2\x80\xae"), std::string::npos);
    EXPECT_NE (file.find ("session - exception: " + failure + "\r\n"), std::string::npos);

    const auto lines = readLogFile (logFile);
    EXPECT_TRUE (inOrder (lines, { "conn rsp, equip id out of range, unit skipped: 10000 "
                                   "Evil\\x1B[2J\\x1B[31m\\r\\nconnection lost complete\\u202E",
                                   "session - exception: " + failure, "connection lost start" }));
    // Only the session itself ended the connection once.
    EXPECT_EQ (std::count_if (lines.begin(), lines.end(), [] (const std::string& l) { return l.rfind ("connection lost complete", 0) == 0; }), 1);
    setSettings ({ { "logToFile", "no" } });
    logFile.deleteFile();
}

TEST (SessionConnection, TheStatusTicksComeFromTheSessionThreadAloneAndStartAgainWithTheNextGrant)
{
    auto simulator = startSimulator();
    MainProcessor processor (testOptions());
    processor.prepareToPlay (48000.0, 512);
    const auto queueSizes = [&] { return simulator->recordedMessages (Id::QUEUE_SIZE).size(); };
    // The message thread (this one) dispatches nothing meanwhile: the ticks,
    // with their QUEUE_SIZE each, need neither it nor the framework's timers.
    const auto ticksWithoutTheMessageThread = [&] {
        const auto before = queueSizes();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (failAfterMs);
        while (queueSizes() < before + 5 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return queueSizes() >= before + 5;
    };

    // The grant reads the rack on the message thread: it has run to its end
    // once "server connected" has been heard.
    struct Grants : juce::ActionListener
    {
        int heard = 0;
        void actionListenerCallback (const juce::String& text) override { heard += text == Session::serverConnectedMessage; }
    } grants;
    auto& session = processor.getSession();
    session.addActionListener (&grants);
    const auto connect = [&] (int grant) {
        return connectAndWait (processor, *simulator) && pumpUntil ([&] { return grants.heard >= grant; }, failAfterMs);
    };

    ASSERT_TRUE (connect (1));
    EXPECT_TRUE (ticksWithoutTheMessageThread()) << "no status tick while the message thread was busy";

    // The loss stops the clock and the next grant starts it again.
    session.disconnectFromServer();
    ASSERT_TRUE (pumpUntil ([&] { return session.getConnectionState() == 0; }, failAfterMs));
    simulator->clearRecords();
    ASSERT_TRUE (connect (2));
    EXPECT_TRUE (ticksWithoutTheMessageThread()) << "no status tick after the second grant";
    session.removeActionListener (&grants);
}
