#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace rkw { class Session; struct AccountInfo; class Equip; }

// The PREFERENCES tab: the user's options, each written to the settings as
// soon as it changes, and a read-only account panel (subscriptions and time
// bank from the last log-in), refreshed whenever the tab becomes visible.
class Settings : public juce::Component,
                 public juce::Button::Listener,
                 public juce::Label::Listener,
                 public juce::ListBoxModel
{
public:
    explicit Settings (rkw::Session& session);
    ~Settings() override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void labelTextChanged (juce::Label*) override;
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;

    // The account panel's texts from an account and the units that name the
    // time-bank products.
    static juce::String accountSummary (const rkw::AccountInfo& account);
    static std::vector<std::pair<juce::String, juce::String>>
        timeBankRowsFor (const rkw::AccountInfo& account, const std::map<int, std::shared_ptr<rkw::Equip>>& units);

    // The log-file choice as the chooser reports it (an empty file: cancelled).
    void logFileChosen (const juce::File& file);

    juce::TextEditor& getAccountText() { return accountText; }
    juce::ListBox& getTimeBankList() { return timeBankList; }
    const std::vector<std::pair<juce::String, juce::String>>& getTimeBankRows() const { return timeBankRows; }
    juce::ToggleButton& getFavouritesAlertToggle() { return favouritesAlertToggle; }
    juce::ToggleButton& getBounceAlertToggle() { return bounceAlertToggle; }
    juce::ToggleButton& getSyncAlertToggle() { return syncAlertToggle; }
    juce::ToggleButton& getTooltipsToggle() { return tooltipsToggle; }
    juce::ToggleButton& getCustomServerToggle() { return customServerToggle; }
    juce::ToggleButton& getLoggingToggle() { return loggingToggle; }
    juce::ToggleButton& getIdleToggle() { return idleToggle; }
    juce::ComboBox& getIdleBox() { return idleBox; }
    juce::ComboBox& getUiSizeBox() { return uiSizeBox; }
    juce::Label& getServerAddressLabel() { return serverAddressLabel; }
    juce::Label& getServerAddressCaption() { return serverAddressCaption; }
    juce::Label& getServerPortLabel() { return serverPortLabel; }
    juce::Label& getServerPortCaption() { return serverPortCaption; }
    juce::Label& getLogFileLabel() { return logFileLabel; }
    juce::TextButton& getLogFileButton() { return logFileButton; }
    juce::FileChooser* getOpenChooser() const { return runningChooser.get(); }

private:
    void updateAccount();
    void setServerFieldsEnabled (bool on);

    rkw::Session& session;
    juce::TextEditor accountText;
    juce::ToggleButton favouritesAlertToggle, bounceAlertToggle, tooltipsToggle, customServerToggle, loggingToggle,
        idleToggle;
    juce::ComboBox idleBox;
    juce::Label uiSizeCaption;
    juce::ComboBox uiSizeBox;
    juce::TextButton logFileButton;
    juce::Label logFileLabel, logFileCaption;
    juce::File logFileStart;
    juce::Label serverAddressLabel, serverAddressCaption, serverPortLabel, serverPortCaption;
    juce::ToggleButton syncAlertToggle;
    std::vector<std::pair<juce::String, juce::String>> timeBankRows;
    juce::ListBox timeBankList;
    // The chooser of a running asynchronous choice.
    std::unique_ptr<juce::FileChooser> runningChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Settings)
};
