#pragma once

#include "BufferGraph.h"
#include "CreateAccountDialog.h"
#include "RadioButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace rkw { class Session; }

// The CONNECTION tab: the account (e-mail, masked password, "Create
// Account..."), routing, buffer size, streaming format, the rack server
// radios, "Connect" / "Disconnect" with the connection status, and the
// stream monitor (uplink and downlink plots, "Reset Stream", round trip).
// It keeps no connection state of its own: it follows the session.
class ConnectionTab : public juce::Component,
                      public juce::Timer,
                      public juce::Label::Listener,
                      public juce::ActionListener,
                      public juce::Button::Listener,
                      public juce::ComboBox::Listener
{
public:
    explicit ConnectionTab (rkw::Session& session);
    ~ConnectionTab() override;

    // The editor's 250 ms refresh.
    void update();

    void resized() override;
    void timerCallback() override;
    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;
    void actionListenerCallback (const juce::String& message) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    // The widgets, for the editor's tour and for tests.
    juce::TextButton& getConnectButton() { return connectButton; }
    juce::TextButton& getCreateAccountButton() { return createAccountButton; }
    juce::TextButton& getResetButton() { return resetButton; }
    juce::Label& getEmailLabel() { return emailLabel; }
    juce::Label& getPasswordLabel() { return passwordLabel; }
    juce::Label& getStatusLabel() { return statusLabel; }
    juce::Label& getRoundTripLabel() { return roundTripLabel; }
    juce::Label& getPasswordNote() { return passwordNote; }
    juce::Label& getRackCaption() { return rackCaption; }
    juce::ComboBox& getRouteBox() { return routeBox; }
    juce::ComboBox& getBufferBox() { return bufferBox; }
    juce::ComboBox& getFormatBox() { return formatBox; }
    BufferGraph& getUplinkGraph() { return uplinkGraph; }
    BufferGraph& getDownlinkGraph() { return downlinkGraph; }
    CreateAccountDialog& getCreateAccountDialog() { return createAccountDialog; }
    const std::vector<std::unique_ptr<RadioButton>>& getServerButtons() const { return serverButtons; }
    juce::DialogWindow* getAccountWindow() const { return accountWindow.getComponent(); }
    int getPasswordLength() const { return passwordLength; }

    static constexpr const char* passwordNotSavedText = "password kept for this session only";
    // Error and lost-connection texts: a light red that keeps a contrast of
    // 5:1 on the editor's dark background (a full red at 0.75 brightness
    // reaches only 2:1 there).
    static constexpr juce::uint32 errorTextColour = 0xffff8080;

private:
    void buildServerButtons();
    void showAccountWindow();
    void clearUnderflowMarks();
    void stopMonitor();
    juce::String mask() const;
    void setPassword (const juce::String& plain);

    rkw::Session& session;
    juce::String password;
    int passwordLength = 0;
    juce::TextButton connectButton, createAccountButton;
    CreateAccountDialog createAccountDialog;
    juce::Label emailLabel, emailCaption, passwordLabel, passwordCaption, statusLabel, rackCaption;
    std::vector<std::unique_ptr<RadioButton>> serverButtons;
    juce::Label routingCaption;
    juce::ComboBox routeBox;
    juce::Label bufferCaption;
    juce::ComboBox bufferBox;
    juce::Label formatCaption;
    juce::ComboBox formatBox;
    BufferGraph uplinkGraph, downlinkGraph;
    juce::TextButton resetButton;
    juce::Label roundTripLabel;
    // Shown where no credential store keeps the password past this process.
    juce::Label passwordNote;
    float lastBlockMs = 0.0f;
    juce::Component::SafePointer<juce::DialogWindow> accountWindow;
    // The demo (RACKWEAVE_AUTOCONNECT=1) logs in once by itself.
    bool autoConnectPending = false;
    // The user asked to disconnect; the button waits for the session.
    bool disconnectAsked = false;
    juce::uint32 createdAtMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionTab)
};
