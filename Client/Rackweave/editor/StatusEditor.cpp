/*
 * Shows the session's connection state and lets the user connect or disconnect. The constructor
 * builds the labels and buttons, then a 250 ms timer polls the session and rewrites the texts, so
 * a button click shows its effect at the next tick. The same timer makes the one optional
 * automatic log-in. The session is held by reference and must outlive the editor.
 */
#include "StatusEditor.h"

#include "MainProcessor.h"
#include "NumberText.h"
#include "Session.h"

StatusEditor::StatusEditor (MainProcessor& processor, rkw::Session& s)
    : juce::AudioProcessorEditor (processor), session (s)
{
    title.setText ("Rackweave", juce::dontSendNotification);
    title.setFont (juce::Font (22.0f, juce::Font::bold));
    for (auto* label : { &title, &status, &detail })
    {
        label->setJustificationType (juce::Justification::centredLeft);
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        addAndMakeVisible (*label);
    }
    status.setFont (juce::Font (16.0f));
    detail.setFont (juce::Font (13.0f));

    connectButton.onClick = [this] { session.connectToServer(); };
    disconnectButton.onClick = [this] { session.disconnectFromServer(); };
    addAndMakeVisible (connectButton);
    addAndMakeVisible (disconnectButton);

    autoConnectPending = juce::SystemStats::getEnvironmentVariable ("RACKWEAVE_AUTOCONNECT", {}) == "1";
    openedAtMs = juce::Time::getMillisecondCounter();

    // Calls resized(), so the child components are set up first; refresh() then fills the texts
    // before the first tick.
    setSize (460, 170);
    refresh();
    startTimer (250);
}

StatusEditor::~StatusEditor()
{
    stopTimer();
}

void StatusEditor::timerCallback()
{
    // The unsigned difference stays right when the counter wraps: opened at 4294967000 and now
    // 1000 gives 1296, not yet due.
    if (autoConnectPending && juce::Time::getMillisecondCounter() - openedAtMs > 1500)
    {
        // Cleared before the state is looked at, so the attempt is used up even when a connection
        // already exists.
        autoConnectPending = false;
        if (session.getConnectionState() == 0)
            session.connectToServer();
    }
    refresh();
}

void StatusEditor::refresh()
{
    status.setText (session.getConnectionStatusText(), juce::dontSendNotification);

    // An underflow on either side replaces the session's text; the latency line appears only when
    // neither has anything to say.
    juce::String line = session.getStatusText();
    if (session.getLocalUnderflow() || session.getServerUnderflow())
        line = "Buffer underflow";
    if (line.isEmpty())
        line = "Latency " + juce::String (session.getLatencySamples()) + " samples ("
               + rkw::NumberText::format (session.getDelayMs(), 0) + " ms), round trip "
               + juce::String (session.getRtdDelayMs()) + " ms";
    detail.setText (line, juce::dontSendNotification);

    const bool connected = session.getConnectionState() != 0;
    connectButton.setEnabled (! connected);
    disconnectButton.setEnabled (connected);
}

void StatusEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1f2326));
    g.setColour (juce::Colour (0xff3a4046));
    g.drawRect (getLocalBounds(), 1);
}

void StatusEditor::resized()
{
    auto area = getLocalBounds().reduced (16);
    title.setBounds (area.removeFromTop (30));
    status.setBounds (area.removeFromTop (28));
    detail.setBounds (area.removeFromTop (24));
    area.removeFromTop (10);
    auto buttons = area.removeFromTop (30);
    connectButton.setBounds (buttons.removeFromLeft (120));
    buttons.removeFromLeft (10);
    disconnectButton.setBounds (buttons.removeFromLeft (120));
}
