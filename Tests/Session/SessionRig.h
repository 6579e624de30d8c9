#pragma once

#include "SessionHarness.h"
#include "UserSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <initializer_list>
#include <utility>

namespace rkw::test
{
using SettingValues = std::initializer_list<std::pair<const char*, juce::var>>;

// Writes the given user settings where the next session reads them.
inline void setSettings (SettingValues values)
{
    UserSettings settings;
    for (const auto& [key, value] : values)
        settings.setValue (key, value);
}

// A simulator on loopback and a processor prepared at the given rate with
// a hand-moved transport and every log line kept; disconnects before the
// processor goes so the session's threads end first.
struct SessionRig
{
    std::unique_ptr<sim::RackSimulator> simulator;
    std::unique_ptr<MainProcessor> processor;
    std::unique_ptr<SessionLog> log;
    TestPlayHead playHead;

    double rate;

    SessionRig (double sampleRate, SettingValues settings, const std::function<void (sim::Scenario&)>& change,
                SessionOptions options)
        : rate (sampleRate)
    {
        setSettings (settings);
        simulator = startSimulator (change);
        processor = std::make_unique<MainProcessor> (std::move (options));
        log = std::make_unique<SessionLog>();
        processor->setPlayHead (&playHead);
        processor->prepareToPlay (rate, 512);
    }

    ~SessionRig()
    {
        if (processor == nullptr)
            return;
        noteLateStreamStarts (*log, int (session().getLatencySamples() * 1000.0 / rate));
        // A failure under load is found from what the session said meanwhile.
        if (::testing::Test::HasFailure())
        {
            const auto lines = log->snapshot();
            const std::size_t shown = std::min<std::size_t> (lines.size(), 200);
            std::cerr << "-- the session's last " << shown << " log lines:\n";
            for (auto i = lines.size() - shown; i < lines.size(); ++i)
                std::cerr << "   " << lines[i] << "\n";
        }
        processor->getSession().disconnectFromServer();
        // Every connection made has run its loss job before the processor goes.
        pumpUntil ([&] { return log->countPrefix ("connection lost complete") >= log->countPrefix ("connection made"); },
                   failAfterMs);
        processor.reset();
    }

    Session& session() { return processor->getSession(); }
    juce::ValueTree rack() { return processor->getParameterState().state.getChildWithName ("rack"); }

    // The simulator's gain unit at exactly x2 in the rack, which the dry path
    // cannot imitate; the rack goes to the server with every granted connection.
    static constexpr int gainUnit = 1;
    static constexpr int noEquipment = 200;

    bool throughGain()
    {
        simulator->setUnitControl (gainUnit, 0, float (20.0 * std::log10 (2.0)));
        auto r = rack();
        r.removeAllChildren (nullptr);
        r.appendChild (session().createRackPosition (gainUnit, gainUnit), nullptr);
        r.appendChild (session().createRackPosition (noEquipment, noEquipment), nullptr);
        if (session().getConnectionState() != 2)
            return true;
        session().sendConfiguration();
        return simulator->waitFor ([&] { return simulator->rackRows().size() == 1; }, 5000);
    }

    // The timeline settings of this rig: the session's lag, the gain unit.
    Timeline::Settings timeline (int edgeSamples = 0, double tolerance = std::ldexp (1.0, -23) / 2) const
    {
        Timeline::Settings s;
        s.lag = processor->getSession().getLatencySamples();
        s.gain = 2.0f;
        s.tolerance = tolerance;
        s.sampleRate = int (rate);
        s.edgeSamples = edgeSamples;
        return s;
    }

    // The timeline settings with the silence the simulator played for its own
    // empty queues (returned as audio, so no client block reports it).
    Timeline::Settings timelineAfterRun (int edgeSamples = 0, double tolerance = std::ldexp (1.0, -23) / 2) const
    {
        auto s = timeline (edgeSamples, tolerance);
        const auto stats = simulator->audioStats();
        std::int64_t filled = 0;
        for (const auto& ch : stats.channels)
            filled = std::max (filled, ch.silenceFilled);
        // At the host's rate, and one block more for where it lands.
        s.farEndSilence = filled > 0 ? std::int64_t (double (filled) * rate / stats.transmitRate) + 512 : 0;
        return s;
    }

    // Connected once the grant has run to its end ("server connected"): its
    // opening messages are out before the test sends its own.
    bool connect()
    {
        struct Connected : juce::ActionListener
        {
            void actionListenerCallback (const juce::String& text) override
            {
                seen = seen || text == Session::serverConnectedMessage;
            }
            bool seen = false;
        } connected;
        // The simulator serves one client at a time: on a busy machine a
        // connection just lost may not have reached it yet.
        if (! simulator->waitUntilFree (5000))
            return false;
        session().addActionListener (&connected);
        bool ok = session().connectToServer ("127.0.0.1", simulator->port(), 3000);
        if (ok)
        {
            session().setConnectionStatusText ("Connected");
            ok = pumpUntil ([&] { return connected.seen && session().getConnectionState() == 2; }, 5000);
        }
        session().removeActionListener (&connected);
        return ok;
    }

    // The grant is visible before the session has sent what opens every
    // connection (the rack configuration leaves from the message thread); a
    // test that clears the simulator's records waits for these first.
    bool waitForOpeningMessages()
    {
        using Id = ClientAudio::msg_base;
        return pumpUntil (
            [&] {
                for (const auto id : { Id::CONFIGURE, Id::PLAYBACK_STATUS, Id::CLIENT_INFO, Id::SET_CODEC })
                    if (simulator->recordedMessages (id).empty())
                        return false;
                return true;
            },
            failAfterMs);
    }

    // The reflows logged so far, and whether the stream armed by the last of
    // them has returned audio (a "measured rtd" line follows it).
    std::pair<int, bool> streamState() const
    {
        int reflows = 0;
        bool returned = false;
        for (const auto& line : log->snapshot())
        {
            if (line.rfind ("reflowAudio", 0) == 0)
            {
                ++reflows;
                returned = false;
            }
            else if (line.rfind (measuredRtdPrefix, 0) == 0)
                returned = true;
        }
        return { reflows, returned };
    }

    // Lets the driver run on until the stream armed last has returned audio
    // for `seconds` more, then stops it: on a loaded machine a reconnection
    // can take seconds, so the run follows the stream rather than a fixed
    // length (the driver's own length only bounds a failure). A reflow
    // meanwhile (the grant's own reset) starts the wait again.
    bool runUntilTheStreamReturns (AudioDriver& driver, double seconds)
    {
        using namespace std::chrono;
        const auto giveUp = steady_clock::now() + milliseconds (failAfterMs);
        std::pair<int, bool> seen { -1, false };
        std::int64_t until = -1;
        while (! driver.finished() && steady_clock::now() < giveUp)
        {
            pumpFor (5);
            const auto now = streamState();
            if (now != seen)
                until = now.second ? driver.samplesDone() + std::int64_t (seconds * rate) : -1;
            seen = now;
            if (until >= 0 && driver.samplesDone() >= until)
                break;
        }
        driver.stop();
        return until >= 0 && driver.samplesDone() >= until;
    }

    // Starts the driver (long enough for any machine; the test ends it) and
    // waits until the stream armed last has returned audio. Returns the
    // sample reached then (-1: no return), from which a test times its
    // events: on a loaded machine fixed samples may come before the stream
    // has even begun.
    std::int64_t startStreaming (AudioDriver& driver, std::vector<int> pattern, double sampleRate = 0.0)
    {
        const double r = sampleRate > 0.0 ? sampleRate : rate;
        driver.start (std::move (pattern), r, std::int64_t (60.0 * r));
        if (! pumpUntil ([&] { return streamState().second; }, failAfterMs))
            return -1;
        return driver.samplesDone();
    }

    // Lets the driver pass `sample`, then on until the stream armed last has
    // returned audio for `seconds` more.
    bool finishAfter (AudioDriver& driver, std::int64_t sample, double seconds)
    {
        if (! reach (driver, sample))
        {
            driver.stop();
            return false;
        }
        return runUntilTheStreamReturns (driver, seconds);
    }

    // Pumps until the driver has produced `samples`.
    bool reach (const AudioDriver& driver, std::int64_t samples)
    {
        return pumpUntil ([&] { return driver.samplesDone() >= samples; }, failAfterMs);
    }

    void run (AudioDriver& driver, std::vector<int> pattern, double seconds, double rate = 48000.0)
    {
        driver.start (std::move (pattern), rate, std::int64_t (seconds * rate));
        pumpUntil ([&] { return driver.finished(); }, int (seconds * 1000) + 10000);
        driver.stop();
    }
};
}
