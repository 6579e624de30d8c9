#pragma once

#include "RackweaveWindow.h"
#include "TerminationSignal.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The standalone program: one main window with the processor's editor, the
// program's settings file ("app.settings": window position, audio set-up,
// input mute, processor state), and a quit that waits for open dialogs to
// close. Shut-down deletes the editor, then the processor, then the device.
class RackweaveApp : public juce::JUCEApplication
{
public:
    RackweaveApp();

    const juce::String getApplicationName() override { return applicationName; }
    const juce::String getApplicationVersion() override { return "8.2.7"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

    virtual RackweaveWindow* createWindow();

    RackweaveWindow* getMainWindow() { return mainWindow.get(); }

    // The settings file's storage: below the user's application data folder
    // (RACKWEAVE_USER_DATA when set), "app/app.settings".
    static juce::PropertiesFile::Options settingsOptions();

    // 2 in and 2 out (the one the holder uses), 1 and 1, 1 and 2.
    static juce::Array<RackweaveWindow::PluginInOuts> channelConfigurations();

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<RackweaveWindow> mainWindow;
    std::unique_ptr<TerminationSignal> terminationSignal;
    const juce::String applicationName { "Rackweave" };
};
