#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class MainProcessor;
namespace rkw { class Session; }

// A compact editor: the session's connection status and the connect and
// disconnect actions. The host owns it; it never owns the session.
class StatusEditor : public juce::AudioProcessorEditor,
                     private juce::Timer
{
public:
    StatusEditor (MainProcessor& processor, rkw::Session& session);
    ~StatusEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::String getShownStatus() const { return status.getText(); }

private:
    void timerCallback() override;
    void refresh();

    rkw::Session& session;
    // The demo asks for one log-in as soon as the server list had time to arrive.
    bool autoConnectPending = false;
    juce::uint32 openedAtMs = 0;
    juce::Label title, status, detail;
    juce::TextButton connectButton { "Connect" }, disconnectButton { "Disconnect" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusEditor)
};
