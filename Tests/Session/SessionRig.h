#pragma once

#include "SessionHarness.h"
#include "UserSettings.h"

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

    SessionRig (double rate, SettingValues settings, const std::function<void (sim::Scenario&)>& change,
                SessionOptions options)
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
        processor->getSession().disconnectFromServer();
        // Every connection made has run its loss job before the processor goes.
        pumpUntil ([&] { return log->countPrefix ("connection lost complete") >= log->countPrefix ("connection made"); },
                   failAfterMs);
        processor.reset();
    }

    Session& session() { return processor->getSession(); }
    juce::ValueTree rack() { return processor->getParameterState().state.getChildWithName ("rack"); }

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

    void run (AudioDriver& driver, std::vector<int> pattern, double seconds, double rate = 48000.0)
    {
        driver.start (std::move (pattern), rate, std::int64_t (seconds * rate));
        pumpUntil ([&] { return driver.finished(); }, int (seconds * 1000) + 10000);
        driver.stop();
    }
};
}
