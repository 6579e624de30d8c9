#include "SimSession.h"

#include "MessagePump.h"

#include <iostream>

namespace rkw::test
{
namespace
{
rkw::sim::Scenario scenarioWith (const std::function<void (rkw::sim::Scenario&)>& adjust)
{
    auto scenario = rkw::sim::Scenario::fromFile (rkw::sim::Scenario::defaultPath());
    if (adjust)
        adjust (scenario);
    return scenario;
}
}

SimSession::SimSession (bool connectNow, const std::function<void (rkw::sim::Scenario&)>& adjust,
                        rkw::SessionOptions options)
    : simulator (std::make_unique<rkw::sim::RackSimulator> (scenarioWith (adjust))),
      processor (std::make_unique<MainProcessor> (std::move (options))),
      lines (std::make_unique<LogLines>())
{
    simulator->start (0);
    if (connectNow)
        connect();
}

SimSession::~SimSession()
{
    // Every connection made has run its loss job, so the session's threads
    // are quiet when the logger goes back.
    session().disconnectFromServer();
    pumpUntil ([this] { return lines->countContaining ("connection lost complete") >= lines->countContaining ("connection made"); },
               failAfterMs);
    lines.reset();
    processor.reset();
    simulator->stop();
}

bool SimSession::connect()
{
    // Which step failed, with the simulator's last lines, so that a failure
    // on a loaded machine says where the connection stopped.
    const auto failed = [this] (const char* step) {
        std::cerr << "SimSession::connect: " << step << "; the simulator's last lines:\n";
        const auto lines = simulator->logLines();
        for (auto it = lines.size() > 20 ? lines.end() - 20 : lines.begin(); it != lines.end(); ++it)
            std::cerr << "  " << *it << "\n";
        return false;
    };
    // On a busy machine a connection just ended (by either side) may not
    // have reached the simulator yet.
    if (! simulator->waitUntilFree (5000))
        return failed ("the simulator still serves the last client");
    if (! session().connectToServer ("127.0.0.1", simulator->port(), 2000))
        return failed ("connectToServer failed");
    if (! pumpUntil ([this] { return session().getConnectionState() == 2 && unit() != nullptr; }, 5000))
        return failed (session().getConnectionState() == 2 ? "granted, but the unit never came" : "never granted");
    return true;
}

bool SimSession::flush()
{
    // A marker the simulator only records; it travels the same queue as the
    // control messages, behind everything queued before it.
    const auto markers = [this] {
        size_t n = 0;
        for (auto& m : simulator->recordedMessages (ClientAudio::msg_base::ERROR_MESSAGE))
            n += m.envelope->error_message().error_message() == flushMarker ? 1 : 0;
        return n;
    };
    const auto before = markers();
    session().sendErrorMessage (flushMarker);
    return pumpUntil ([&] { return markers() > before; }, failAfterMs);
}

std::vector<std::shared_ptr<const ClientAudio::msg_base>> SimSession::received (int id) const
{
    std::vector<std::shared_ptr<const ClientAudio::msg_base>> result;
    for (auto& m : simulator->recordedMessages (id))
        result.push_back (m.envelope);
    return result;
}

LogLines::LogLines() : previous (juce::Logger::getCurrentLogger())
{
    juce::Logger::setCurrentLogger (this);
}

LogLines::~LogLines()
{
    juce::Logger::setCurrentLogger (previous);
    // A line being forwarded on another thread finishes before the logger it
    // goes to (the session's) may be destroyed.
    std::lock_guard<std::mutex> g (lock);
}

void LogLines::logMessage (const juce::String& message)
{
    // The line still reaches the logger it was meant for (the session's, with
    // its file), so a test may watch the log and the log file alike. It is
    // forwarded before it is counted, under the same lock: a test that has
    // seen the line may end, and take the session's logger with it, at once.
    std::lock_guard<std::mutex> g (lock);
    if (previous != nullptr)
        forward (*previous, message);
    lines.add (message);
}

namespace
{
// logMessage is protected; a member pointer to it, taken through a class that
// does not override it, may be applied to any logger.
struct LoggerAccess : juce::Logger
{
    static void deliver (juce::Logger& to, const juce::String& message) { (to.*(&LoggerAccess::logMessage)) (message); }
};
}

void LogLines::forward (juce::Logger& to, const juce::String& message)
{
    LoggerAccess::deliver (to, message);
}

int LogLines::countContaining (const juce::String& text) const
{
    std::lock_guard<std::mutex> g (lock);
    int n = 0;
    for (auto& line : lines)
        n += line.contains (text) ? 1 : 0;
    return n;
}
}
