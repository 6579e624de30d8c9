#include "SessionHarness.h"

#include "DataPaths.h"
#include "UserSettings.h"

#include <gtest/gtest.h>

#include <vector>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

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
    if (! simulator.waitFor ([&] { return ! simulator.hasClient(); }, failAfterMs))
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
        EXPECT_EQ (session.getConnectionStatusText(), "Not Connected");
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

TEST (SessionConnection, LastConstructedSessionOwnsTheLogUntilItGoes)
{
    MainProcessor first (testOptions());
    auto* firstLogger = juce::Logger::getCurrentLogger();
    {
        MainProcessor second (testOptions());
        EXPECT_NE (juce::Logger::getCurrentLogger(), firstLogger);
    }
    EXPECT_EQ (juce::Logger::getCurrentLogger(), nullptr);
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
