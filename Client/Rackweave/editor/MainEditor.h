#pragma once

#include "BounceComp.h"
#include "ConnectionTab.h"
#include "EquipTab.h"
#include "MyLookAndFeel.h"
#include "MyShapeButton.h"
#include "PendingInputWake.h"
#include "ScheduleComp.h"
#include "ServerMessageBox.h"
#include "Settings.h"
#include "SourceComp.h"
#include "WizardComp.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MainProcessor;
namespace rkw { class Session; }

// The plug-in's editor: six tabs, the tour, the bottom bar (Tour, the
// standalone transport, status line, credit and cost read-outs) and the
// server's message window. It is the clock of the interface (250 ms status
// and tabs, 30 ms meters). Hosts create and delete it many times while the
// session lives, so it takes the session's current state when built and
// leaves no listener behind.
class MainEditor : public juce::MultiTimer,
                   public juce::AudioProcessorEditor,
                   public juce::Button::Listener,
                   public juce::ActionListener,
                   private juce::ChangeListener
{
public:
    enum TimerId { statusClearTimer = 0, statusTimer = 1, meterTimer = 2 };
    static constexpr int editorWidth = 1330;
    static constexpr int editorHeight = 900;
    // A Cancel that the server has not answered by ending the bounce within
    // this time ends the bounce lock here, so that the user is not held.
    static constexpr int unansweredCancelMs = 5000;
    static constexpr const char* unansweredCancelText = "The server did not answer Cancel: the other tabs are free again";
    // How long the status line holds what the file store tells the user.
    static constexpr int storeNoticeHoldMs = 10000;
    // The meter tick: 30 ms where something on screen moves with it
    // (EQUIPMENT's meters, SOURCE's play head) or while the standalone
    // program's loop must wrap; elsewhere only a slow look whether that
    // changed, so that a static tab does not wake the host's GUI thread.
    static constexpr int meterTickMs = 30;
    static constexpr int idleMeterCheckMs = 250;

    MainEditor (MainProcessor& processor, rkw::Session& session);
    ~MainEditor() override;

    void timerCallback (int timerId) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void buttonClicked (juce::Button*) override;
    void actionListenerCallback (const juce::String& message) override;

    // The version label's text: "v" and the product version.
    static juce::String versionText();
    // The credit read-out's colour for a balance.
    static juce::Colour creditColour (float credits);

    juce::TabbedComponent& getTabs() { return tabs; }
    ConnectionTab& getConnectionTab() { return connectionTab; }
    EquipTab& getEquipTab() { return equipTab; }
    ScheduleComp& getScheduleComp() { return scheduleComp; }
    SourceComp& getSourceComp() { return sourceComp; }
    BounceComp& getBounceComp() { return bounceComp; }
    Settings& getSettingsTab() { return settings; }
    WizardComp& getTour() { return tour; }
    juce::TextButton& getTourButton() { return tourButton; }
    juce::Label& getStatusLabel() { return statusLabel; }
    juce::Label& getCreditsLabel() { return creditsLabel; }
    juce::Label& getCostLabel() { return costLabel; }
    juce::Label& getVersionLabel() { return versionLabel; }
    juce::Label& getStreamPausedLabel() { return streamPausedLabel; }
    MyShapeButton& getStopButton() { return stopButton; }
    MyShapeButton& getPlayButton() { return playButton; }
    ServerMessageBox& getServerMessageWindow() { return serverMessageWindow; }
    juce::TooltipWindow* getTooltipWindow() const { return tooltipWindow.get(); }
    bool isLockedForBounce() const { return bounceLock == BounceLock::locked; }
    bool isStandaloneProgram() const { return isStandalone; }
    MyLookAndFeel& getEditorLookAndFeel() { return lookAndFeel; }

private:
    void updateStatus();
    void applyUiSize();
    void setTabButtonsEnabled (bool connectedState);
    void selectTab (int index);
    void storeTab();
    void updateTooltipWindow();
    bool meterTickNeeded() const;
    // Sets the meter tick's rate for what shows now; true when it ticks.
    bool updateMeterTickRate();
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    bool isConnected() const;
    // "released": the bounce still runs on the server, but a Cancel went
    // unanswered and the lock was ended here.
    enum class BounceLock { off, locked, released };

    void setBounceLockedButtonsEnabled (bool enabled);
    // Frees what the lock held and shows statusText on the status line.
    void endBounceLock (BounceLock next, const juce::String& statusText);

    bool isStandalone = false;
    bool offlineShown = false;
    BounceLock bounceLock = BounceLock::off;
    MyLookAndFeel lookAndFeel;
    ConnectionTab connectionTab;
    SourceComp sourceComp;
    EquipTab equipTab;
    BounceComp bounceComp;
    ScheduleComp scheduleComp;
    Settings settings;
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    juce::Button* scheduleTabButton = nullptr;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    PendingInputWake pendingInputWake { *this };
    ServerMessageBox serverMessageWindow;
    WizardComp tour;
    juce::TextButton tourButton { "Tour" };
    juce::Label creditsLabel, costLabel;
    MyShapeButton stopButton, playButton;
    juce::Label statusLabel, versionLabel, streamPausedLabel;
    rkw::Session& session;
    juce::String lastStatusText;
    // The file store's last notice already shown (or given before this
    // editor opened, when it would come out of context).
    int lastStoreNotice = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainEditor)
};
