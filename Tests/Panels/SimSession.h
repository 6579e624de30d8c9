#pragma once

#include "MainProcessor.h"
#include "MessagePump.h"
#include "RackSimulator.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rkw::test
{
class LogLines;

// A plug-in processor whose session is connected and granted by a rack
// simulator on loopback (the committed default scenario: unit 1 is
// "API_5500_1"), for watching what the control manager puts on the wire.
// Its log lines are kept from before the connection on: the logger is only
// swapped while no other thread logs.
class SimSession
{
public:
    static constexpr int apiUnit = 1;

    // connect false leaves the session unconnected (nothing is ever granted).
    explicit SimSession (bool connect = true, const std::function<void (rkw::sim::Scenario&)>& adjust = {},
                         rkw::SessionOptions options = {});
    ~SimSession();

    // Connects and waits for the grant; true when granted.
    bool connect();

    rkw::Session& session() { return processor->getSession(); }
    MainProcessor& plugin() { return *processor; }
    rkw::sim::RackSimulator& sim() { return *simulator; }
    LogLines& log() { return *lines; }
    std::shared_ptr<rkw::Equip> unit (int equipId = apiUnit) { return session().getEquip (equipId); }

    // Queues a message behind everything the session has queued so far and
    // waits until the simulator has it: whatever was queued before has
    // arrived by then, so a count taken afterwards is final.
    bool flush();
    static constexpr const char* flushMarker = "test flush marker";

    // What the simulator received of one message id.
    std::vector<std::shared_ptr<const ClientAudio::msg_base>> received (int id) const;

private:
    std::unique_ptr<rkw::sim::RackSimulator> simulator;
    std::unique_ptr<MainProcessor> processor;
    std::unique_ptr<LogLines> lines;
};

// Keeps every log line while alive.
class LogLines : public juce::Logger
{
public:
    LogLines();
    ~LogLines() override;
    void logMessage (const juce::String& message) override;
    int countContaining (const juce::String& text) const;

private:
    static void forward (juce::Logger& to, const juce::String& message);

    juce::Logger* previous;
    mutable std::mutex lock;
    juce::StringArray lines;
};
}
