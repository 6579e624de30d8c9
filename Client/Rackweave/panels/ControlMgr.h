#pragma once

#include "DirtyFlags.h"
#include "Session.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace ClientAudio
{
class msg_controls;
}

// Binds one rack unit's parameters to the rack server. Every change of a
// parameter marks its control dirty; 100 ms after the first change of a batch
// each dirty control goes out once, with its latest value, as SET_CONTROL. A
// whole set of values (a device preset, a restored chain) goes out as one
// CONTROLS message. The base of every equipment panel; holds no widgets.
//
// parameterChanged runs on whatever thread changes a parameter (host
// automation on the audio thread included): it only sets the control's atomic
// flag and, for the first change of a batch, arms the timer. Everything else
// runs on the message thread. The manager hears each parameter directly, which
// is what the parameter store's listeners hear too, on the same thread.
class ControlMgr : public juce::MultiTimer,
                   public juce::AudioProcessorValueTreeState::Listener
{
public:
    using ParameterList = rkw::AudioParameter::ParameterList;

    static constexpr int batchTimerId = 0;
    static constexpr int batchIntervalMs = 100;

    ControlMgr (rkw::Session& session, std::shared_ptr<rkw::Equip> equip);
    ~ControlMgr() override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Sends the batch for timer 0; other ids (a panel's own timers) do nothing.
    void timerCallback (int timerId) override;

    // Sets the unit's parameters from the "PARAM" children of element and sends
    // them as one CONTROLS message; with no element, re-sends the current
    // values of all parameters. A pending batch is discarded. Entries that name
    // no control or carry no finite value are skipped and logged.
    virtual void loadState (const juce::XmlElement* element);

    // Appends one "PARAM" per parameter ("id", "name", "value") to element.
    virtual void saveState (juce::XmlElement& element);

    const ParameterList& getParams() const { return *params; }
    const std::shared_ptr<rkw::Equip>& getEquip() const { return equip; }
    rkw::Session& getSession() const { return *session; }
    // True while a change waits for the batch timer.
    bool hasPendingChanges() const;

protected:
    static void log (const juce::String& text);
    // Sets the parameters from the "PARAM" children of element (without one,
    // from their current values) and adds each to controls; entries that name
    // no control or carry no finite value are skipped and logged as who's.
    void applyEntries (const juce::XmlElement* element, ClientAudio::msg_controls& controls, const juce::String& who) const;
    // Stops the batch timer and forgets the changes it would have sent.
    void discardBatch();

    rkw::Session* session;
    std::shared_ptr<rkw::Equip> equip;

private:
    // Hears one parameter, on the thread that changes it, and marks its control.
    class Watch : public juce::AudioProcessorParameter::Listener
    {
    public:
        Watch (ControlMgr& owner, int index) : owner (owner), index (index) {}
        void parameterValueChanged (int, float) override;
        void parameterGestureChanged (int, bool) override {}

    private:
        ControlMgr& owner;
        const int index;
    };

    int indexOf (const juce::String& parameterID) const noexcept;
    void markDirty (int index) noexcept;
    void attach();
    void detach();

    const ParameterList* params;
    const ParameterList* paramsCheck;
    DirtyFlags dirty;
    std::vector<std::unique_ptr<Watch>> watches;

    JUCE_DECLARE_NON_COPYABLE (ControlMgr)
};
