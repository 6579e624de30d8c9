#include "RackweaveApp.h"

#include "DataPaths.h"
#include "MainProcessor.h"
#include "PasswordHandOver.h"

juce::PropertiesFile::Options RackweaveApp::settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "app";
    options.filenameSuffix = ".settings";
    // An absolute folder: the user's application data, as on the other
    // platforms, rather than a hidden folder named after "app" in the home.
    options.folderName = rkw::DataPaths::getBaseFolder (rkw::DataPaths::Base::user).getChildFile ("app").getFullPathName();
    options.osxLibrarySubFolder = "Application Support/Tallowmere/Rackweave";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

RackweaveApp::RackweaveApp()
{
    appProperties.setStorageParameters (settingsOptions());
}

void RackweaveApp::initialise (const juce::String&)
{
    // Before the window: the session (and user.xml) exists while the window
    // and its editor are still being built, and a quit request then must not
    // end the program without its state.
    terminationSignal = std::make_unique<TerminationSignal>();
    // Read before the window's threads start, so that no program the
    // processor starts inherits the pipe.
    const auto handedPassword = PasswordHandOver::readFromEnvironment();
    mainWindow.reset (createWindow());
    // The connection tab takes it up as it arrives ("settings updated").
    if (auto* processor = dynamic_cast<MainProcessor*> (mainWindow->getPluginHolder()->processor.get()))
        PasswordHandOver::apply (handedPassword, processor->getSession().getUserSettings());
    mainWindow->setVisible (true);

    // The program runs on without sound; the user is told where to pick a device.
    if (mainWindow->getPluginHolder()->deviceManager.getCurrentAudioDevice() == nullptr)
        juce::AlertWindow::showMessageBoxAsync (
            juce::MessageBoxIconType::WarningIcon, applicationName,
            juce::translate ("No audio output device could be opened. Choose one under \"Output Device...\"."),
            {}, mainWindow.get());
}

juce::Array<RackweaveWindow::PluginInOuts> RackweaveApp::channelConfigurations()
{
    juce::Array<RackweaveWindow::PluginInOuts> configurations;
    configurations.add ({ 2, 2 });
    configurations.add ({ 1, 1 });
    configurations.add ({ 1, 2 });
    return configurations;
}

RackweaveWindow* RackweaveApp::createWindow()
{
    return new RackweaveWindow (applicationName,
                                juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                appProperties.getUserSettings(), juce::String(),
                                channelConfigurations());
}

void RackweaveApp::shutdown()
{
    terminationSignal = nullptr;
    mainWindow = nullptr;
    appProperties.saveIfNeeded();
}

void RackweaveApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->getPluginHolder()->savePluginState();

    // Dismissed oldest first; index 0 is the most recent modal component.
    auto& modal = *juce::ModalComponentManager::getInstance();
    juce::Array<juce::Component::SafePointer<juce::Component>> dialogs;
    for (int i = modal.getNumModalComponents(); --i >= 0;)
        dialogs.add (modal.getModalComponent (i));
    for (auto& dialog : dialogs)
        if (dialog != nullptr)
            dialog->exitModalState (0);

    if (! dialogs.isEmpty())
    {
        // Dialogs leave their modal state asynchronously: ask again once they have.
        juce::Timer::callAfterDelay (100, [] {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
        return;
    }
    quit();
}
