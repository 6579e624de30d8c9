/*
 * Shows and changes the settings of one audio device type, with the device manager holding the
 * real state. A control's handler takes the manager's current setup, changes its own part and sets
 * it again; the manager's change message then leads to updateAllControls, which refreshes the
 * panel from what the manager reports. Controls that make no sense for the current device are not
 * created or are removed, and resized() gives space only to those that exist. The device lists are
 * filled with notifications off, so a refresh does not open a device.
 */
#include "AudioDeviceSettingsPanel.h"

#include "DeviceSelectorComponent.h"

namespace
{
// Used twice: a device that cannot reach this rate is left out of the output list, and lower rates
// are left out of the rate list.
constexpr double lowestUsableRate = 44100.0;

// 480 samples at 48000 Hz give "480 samples (10.0 ms)". The rate must not be 0;
// updateBufferSizeComboBox puts in a substitute.
juce::String bufferSizeText (int samples, double rate)
{
    return juce::String (samples) + " samples (" + juce::String (samples * 1000.0 / rate, 1) + " ms)";
}
}

AudioDeviceSettingsPanel::AudioDeviceSettingsPanel (juce::AudioIODeviceType& t, const PanelSetup& s, int h,
                                                    DeviceSelectorComponent& p)
    : type (t), setup (s), itemHeight (h), parent (p)
{
    // A type with one common device list needs this box even when no outputs are wanted, since it
    // is then the only device choice; it is labelled "Device:" instead of "Output:".
    if (setup.maxNumOutputChannels > 0 || ! type.hasSeparateInputsAndOutputs())
    {
        outputDeviceDropDown = std::make_unique<juce::ComboBox>();
        outputDeviceDropDown->onChange = [this] { applyOutputDevice(); };
        addAndMakeVisible (*outputDeviceDropDown);

        outputDeviceLabel = std::make_unique<juce::Label> (
            juce::String(), type.hasSeparateInputsAndOutputs() ? juce::translate ("Output:") : juce::translate ("Device:"));
        outputDeviceLabel->attachToComponent (outputDeviceDropDown.get(), true);

        if (setup.maxNumOutputChannels > 0)
        {
            testButton = std::make_unique<juce::TextButton> (juce::translate ("Test"), juce::translate ("Plays a test tone"));
            addAndMakeVisible (*testButton);
            testButton->onClick = [this] { setup.manager->playTestSound(); };
        }
    }

    // Left out for types with a common device list, where applyOutputDevice sets the input name as
    // well.
    if (setup.offerInputDevice && type.hasSeparateInputsAndOutputs())
    {
        inputDeviceDropDown = std::make_unique<juce::ComboBox>();
        inputDeviceDropDown->onChange = [this] { applyInputDevice(); };
        addAndMakeVisible (*inputDeviceDropDown);
        inputDeviceLabel = std::make_unique<juce::Label> (juce::String(), juce::translate ("Input:"));
        inputDeviceLabel->attachToComponent (inputDeviceDropDown.get(), true);
    }

    // Registered once the device boxes exist; the direct call then fills the panel without waiting
    // for a first change message.
    setup.manager->addChangeListener (this);
    updateAllControls();
}

AudioDeviceSettingsPanel::~AudioDeviceSettingsPanel()
{
    // Removed before anything else goes, so that the manager cannot call a panel that is being
    // destroyed.
    setup.manager->removeChangeListener (this);
    // The pointer turns null by itself when the user has closed the box, so only one still open is
    // deleted here.
    if (messageBox != nullptr)
        delete messageBox.getComponent();
}

void AudioDeviceSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateAllControls();
}

// The device boxes and buttons are refreshed in any case; channel list, sample rate and buffer
// size exist only while a device is open.
void AudioDeviceSettingsPanel::updateAllControls()
{
    updateOutputsComboBox();
    updateInputsComboBox();
    updateControlPanelButton();
    updateResetButton();

    if (auto* device = setup.manager->getCurrentAudioDevice())
    {
        // The list appears only when there is something to choose: with a minimum of 2, a device
        // with 2 outputs shows none and one with 8 does.
        if (setup.maxNumOutputChannels > 0 && setup.minNumOutputChannels < device->getOutputChannelNames().size())
        {
            if (outputChanList == nullptr)
            {
                outputChanList = std::make_unique<ChannelSelectorListBox> (
                    setup, juce::translate ("(no audio output channels found)"));
                addAndMakeVisible (*outputChanList);
                outputChanLabel = std::make_unique<juce::Label> (juce::String(), juce::translate ("Active output channels:"));
                outputChanLabel->setJustificationType (juce::Justification::centredRight);
                outputChanLabel->attachToComponent (outputChanList.get(), true);
            }
            outputChanList->refresh();
        }
        else
        {
            // List and label come and go together, because resized() uses the label whenever the
            // list exists.
            outputChanLabel = nullptr;
            outputChanList = nullptr;
        }
        updateSampleRateComboBox (device);
        updateBufferSizeComboBox (device);
    }
    else
    {
        // Removing the controls, rather than disabling them, lets resized() close the gaps they
        // would leave.
        outputChanLabel = nullptr;
        outputChanList = nullptr;
        sampleRateLabel = nullptr;
        bufferSizeLabel = nullptr;
        sampleRateDropDown = nullptr;
        bufferSizeDropDown = nullptr;
        // The setup may still name a device that could not be opened; the box then shows that none
        // is running.
        if (outputDeviceDropDown != nullptr)
            outputDeviceDropDown->setSelectedId (-1, juce::dontSendNotification);
    }

    sendLookAndFeelChange();
    // Called directly because setSize() lays out again only when the size changes, while controls
    // may have been added or removed at the same size.
    resized();
    int lowest = 0;
    for (auto* child : getChildren())
        lowest = juce::jmax (lowest, child->getBottom());
    setSize (getWidth(), lowest + 4);
}

void AudioDeviceSettingsPanel::updateOutputsComboBox()
{
    if (outputDeviceDropDown == nullptr)
        return;

    // An item's id is its place in the full name list plus 1, so devices left out leave gaps: of
    // A, B and C without B, the ids are 1 and 3. This keeps the ids in step with the index used in
    // updateSelectedOutput. The "no device" item has -1, since ComboBox keeps 0 for no selection.
    outputDeviceDropDown->clear (juce::dontSendNotification);
    const auto names = type.getDeviceNames (false);
    for (int i = 0; i < names.size(); ++i)
    {
        // Only devices that can run at the link's lowest rate are offered.
        std::unique_ptr<juce::AudioIODevice> probe (type.createDevice (names[i], names[i]));
        // A device that cannot be created is simply not offered.
        if (probe == nullptr)
            continue;
        // The device is only created to be asked for its rates, not opened. One with 8000 and
        // 16000 Hz is left out; one that also has 48000 Hz stays.
        const auto rates = probe->getAvailableSampleRates();
        probe = nullptr;
        double highest = 0.0;
        for (auto r : rates)
            highest = juce::jmax (highest, r);
        if (! rates.isEmpty() && highest >= lowestUsableRate)
            outputDeviceDropDown->addItem (names[i], i + 1);
    }
    outputDeviceDropDown->addItem (DeviceSelectorComponent::getNoDeviceString(), -1);
    outputDeviceDropDown->setSelectedId (-1, juce::dontSendNotification);
    updateSelectedOutput();
}

void AudioDeviceSettingsPanel::updateSelectedOutput()
{
    if (outputDeviceDropDown == nullptr)
        return;
    // Asks the manager rather than the box, so after a failed change the box goes back to what is
    // really set. A name unknown to this type gives index -1, which selects "no device" and turns
    // the test button off.
    const auto current = setup.manager->getAudioDeviceSetup().outputDeviceName;
    const int index = type.getDeviceNames (false).indexOf (current);
    outputDeviceDropDown->setSelectedId (index >= 0 ? index + 1 : -1, juce::dontSendNotification);
    if (testButton != nullptr)
        testButton->setEnabled (index >= 0);
}

// Inputs are listed without the rate check of the outputs, so their ids run from 1 without gaps.
void AudioDeviceSettingsPanel::updateInputsComboBox()
{
    if (inputDeviceDropDown == nullptr)
        return;
    inputDeviceDropDown->clear (juce::dontSendNotification);
    const auto names = type.getDeviceNames (true);
    for (int i = 0; i < names.size(); ++i)
        inputDeviceDropDown->addItem (names[i], i + 1);
    inputDeviceDropDown->addItem (DeviceSelectorComponent::getNoDeviceString(), -1);
    const int index = names.indexOf (setup.manager->getAudioDeviceSetup().inputDeviceName);
    inputDeviceDropDown->setSelectedId (index >= 0 ? index + 1 : -1, juce::dontSendNotification);
}

void AudioDeviceSettingsPanel::updateSampleRateComboBox (juce::AudioIODevice* device)
{
    if (sampleRateDropDown == nullptr)
    {
        sampleRateDropDown = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (*sampleRateDropDown);
        sampleRateLabel = std::make_unique<juce::Label> (juce::String(), juce::translate ("Sample rate:"));
        sampleRateLabel->attachToComponent (sampleRateDropDown.get(), true);
    }
    else
    {
        sampleRateDropDown->clear();
        sampleRateDropDown->onChange = nullptr;
    }

    for (auto rate : device->getAvailableSampleRates())
    {
        // The rounded rate serves as the item's id, and applySampleRate takes the new rate
        // straight from it: 48000.0 is shown as "48000 Hz" with id 48000.
        const int rounded = juce::roundToInt (rate);
        if (rounded < (int) lowestUsableRate)
            continue;
        sampleRateDropDown->addItem (juce::String (rounded) + " Hz", rounded);
    }
    // Selects the item with the same text. A current rate that is not in the list is still shown,
    // but the selected id is then 0.
    sampleRateDropDown->setText (juce::String (juce::roundToInt (device->getCurrentSampleRate())) + " Hz",
                                 juce::dontSendNotification);
    sampleRateDropDown->onChange = [this] { applySampleRate(); };
}

void AudioDeviceSettingsPanel::updateBufferSizeComboBox (juce::AudioIODevice* device)
{
    if (bufferSizeDropDown == nullptr)
    {
        bufferSizeDropDown = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (*bufferSizeDropDown);
        bufferSizeLabel = std::make_unique<juce::Label> (juce::String(), juce::translate ("Audio buffer size:"));
        bufferSizeLabel->attachToComponent (bufferSizeDropDown.get(), true);
    }
    else
    {
        bufferSizeDropDown->clear();
        bufferSizeDropDown->onChange = nullptr;
    }

    // A device that reports no rate would cause a division by zero in the milliseconds; 48000 Hz
    // serves as an assumed rate for the text only.
    auto rate = device->getCurrentSampleRate();
    if (rate == 0.0)
        rate = 48000.0;
    // The id is the size in samples, which applyBufferSize reads back directly.
    for (auto b : device->getAvailableBufferSizes())
        bufferSizeDropDown->addItem (bufferSizeText (b, rate), b);
    bufferSizeDropDown->setText (bufferSizeText (device->getCurrentBufferSizeSamples(), rate), juce::dontSendNotification);
    bufferSizeDropDown->onChange = [this] { applyBufferSize(); };
}

// The button is dropped and made anew on each call, because the device may have changed to one
// without a control panel.
void AudioDeviceSettingsPanel::updateControlPanelButton()
{
    auto* device = setup.manager->getCurrentAudioDevice();
    showUIButton = nullptr;
    if (device != nullptr && device->hasControlPanel())
    {
        showUIButton = std::make_unique<juce::TextButton> (juce::translate ("Control Panel"),
                                                           juce::translate ("Opens the device's own control panel"));
        addAndMakeVisible (*showUIButton);
        showUIButton->onClick = [this] { showDeviceControlPanel(); };
    }
}

void AudioDeviceSettingsPanel::updateResetButton()
{
    auto* device = setup.manager->getCurrentAudioDevice();
    if (device != nullptr && device->hasControlPanel() && resetDeviceButton == nullptr)
    {
        resetDeviceButton = std::make_unique<juce::TextButton> (
            juce::translate ("Reset Device"),
            juce::translate ("Resets the audio interface - sometimes needed after changing a device's properties in its custom control panel"));
        addAndMakeVisible (*resetDeviceButton);
        resetDeviceButton->onClick = [this] { resetDevice(); };
    }
}

void AudioDeviceSettingsPanel::showDeviceControlPanel()
{
    auto* device = setup.manager->getCurrentAudioDevice();
    if (device == nullptr)
        return;
    // The program's own windows ignore input while the driver's panel is up.
    juce::Component modalGuard;
    // An opaque component on the desktop, though without a size, is enough to hold the modal
    // state.
    modalGuard.setOpaque (true);
    modalGuard.addToDesktop (0);
    modalGuard.enterModalState();
    // True means the device has to be reopened for its new settings to take effect.
    const bool changed = device->showControlPanel();
    // Ended before the reset and before the window is brought forward, so that the program's
    // windows take input again by then.
    modalGuard.exitModalState (0);
    if (changed)
    {
        // Closing the device destroys it, so the local device pointer must not be used after this
        // call.
        resetDevice();
        if (auto* top = getTopLevelComponent())
            top->toFront (true);
    }
}

void AudioDeviceSettingsPanel::resetDevice()
{
    // The manager restarts a device only when none is open, so the close has to come first; the
    // restart then uses the last setup.
    setup.manager->closeAudioDevice();
    setup.manager->restartLastAudioDevice();
}

void AudioDeviceSettingsPanel::showErrorIfAny (const juce::String& error)
{
    if (error.isEmpty())
        return;
    // At most one error box is open: a newer error replaces the older one.
    if (messageBox != nullptr)
        delete messageBox.getComponent();
    auto* box = new juce::AlertWindow (juce::translate ("Error when trying to open audio device!"), error,
                                       juce::MessageBoxIconType::WarningIcon, this);
    box->addButton (juce::translate ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    messageBox = box;
    // Returns at once instead of waiting for the user. The last argument makes the box delete
    // itself when it is dismissed, so it is deleted by hand only while still open.
    box->enterModalState (true, nullptr, true);
}

void AudioDeviceSettingsPanel::applyOutputDevice()
{
    auto config = setup.manager->getAudioDeviceSetup();
    // The "no device" item has id -1 and becomes an empty name, which tells the manager to use no
    // output.
    config.outputDeviceName = outputDeviceDropDown->getSelectedId() < 0 ? juce::String() : outputDeviceDropDown->getText();
    if (! type.hasSeparateInputsAndOutputs())
        config.inputDeviceName = config.outputDeviceName;
    // The channels picked for the previous device need not exist on the new one, so the choice
    // starts again from the defaults.
    config.useDefaultOutputChannels = true;
    const auto error = setup.manager->setAudioDeviceSetup (config, true);
    // Shows what the manager has after the attempt, which need not be the item the user picked.
    updateSelectedOutput();
    updateControlPanelButton();
    // The control panel button may just have appeared or gone, which changes the rows.
    resized();
    showErrorIfAny (error);
}

// Changes only the input part and leaves the output as set; the controls follow with the manager's
// change message.
void AudioDeviceSettingsPanel::applyInputDevice()
{
    auto config = setup.manager->getAudioDeviceSetup();
    config.inputDeviceName = inputDeviceDropDown->getSelectedId() < 0 ? juce::String() : inputDeviceDropDown->getText();
    config.useDefaultInputChannels = true;
    showErrorIfAny (setup.manager->setAudioDeviceSetup (config, true));
}

void AudioDeviceSettingsPanel::applySampleRate()
{
    const int id = sampleRateDropDown->getSelectedId();
    // Id 0 means the shown text is not an item of the list, as when the current rate is not among
    // those offered; there is nothing to apply then.
    if (id <= 0)
        return;
    auto config = setup.manager->getAudioDeviceSetup();
    config.sampleRate = id;
    showErrorIfAny (setup.manager->setAudioDeviceSetup (config, true));
}

void AudioDeviceSettingsPanel::applyBufferSize()
{
    // As with the sample rate, an id of 0 stands for a text outside the list; a positive id is the
    // size in samples.
    const int id = bufferSizeDropDown->getSelectedId();
    if (id <= 0)
        return;
    auto config = setup.manager->getAudioDeviceSetup();
    config.bufferSize = id;
    showErrorIfAny (setup.manager->setAudioDeviceSetup (config, true));
}

void AudioDeviceSettingsPanel::resized()
{
    const int h = itemHeight;
    const int space = h / 4;
    // The left 35 percent stay free for the attached labels: at a width of 400 the controls start
    // at 140 and are 240 wide. The height of 3000 is just a supply from which rows are cut.
    juce::Rectangle<int> r (juce::roundToInt (getWidth() * 0.35), 0, juce::roundToInt (getWidth() * 0.6), 3000);

    if (outputDeviceDropDown != nullptr)
    {
        auto row = r.removeFromTop (h);
        if (testButton != nullptr)
        {
            // The width has to be fitted first, because the next line reads it to cut the button's
            // part off the row; the box gets what remains.
            testButton->changeWidthToFitText (h);
            testButton->setBounds (row.removeFromRight (testButton->getWidth()));
            row.removeFromRight (space);
        }
        outputDeviceDropDown->setBounds (row);
        r.removeFromTop (space);
    }

    if (inputDeviceDropDown != nullptr)
    {
        inputDeviceDropDown->setBounds (r.removeFromTop (h));
        r.removeFromTop (space);
    }

    if (outputChanList != nullptr)
    {
        outputChanList->setRowHeight (juce::jmin (22, h));
        outputChanList->setBounds (r.removeFromTop (outputChanList->getBestHeight (100)));
        // Centred on the list's height and as wide as the label column: a list from 30 to 130 has
        // its centre at 80, so with h 24 the label starts at 68.
        outputChanLabel->setBounds (0, outputChanList->getBounds().getCentreY() - h / 2, r.getX(), h);
        r.removeFromTop (space);
    }

    r.removeFromTop (space * 2);

    if (sampleRateDropDown != nullptr)
    {
        sampleRateDropDown->setBounds (r.removeFromTop (h));
        r.removeFromTop (space);
    }
    if (bufferSizeDropDown != nullptr)
    {
        bufferSizeDropDown->setBounds (r.removeFromTop (h));
        r.removeFromTop (space);
    }

    r.removeFromTop (space);

    if (showUIButton != nullptr || resetDeviceButton != nullptr)
    {
        // Both buttons share one row from the left, so the reset button moves to the front when
        // there is no control panel button.
        auto buttons = r.removeFromTop (h);
        if (showUIButton != nullptr)
        {
            showUIButton->setVisible (true);
            showUIButton->changeWidthToFitText (h);
            showUIButton->setBounds (buttons.removeFromLeft (showUIButton->getWidth()));
            buttons.removeFromLeft (space);
        }
        if (resetDeviceButton != nullptr)
        {
            resetDeviceButton->setVisible (true);
            resetDeviceButton->changeWidthToFitText (h);
            resetDeviceButton->setBounds (buttons.removeFromLeft (resetDeviceButton->getWidth()));
        }
        r.removeFromTop (space);
    }

    // The height follows the rows. A changed height calls resized() once more, but no position
    // depends on the height, so the second pass arrives at the same value and the recursion ends.
    setSize (getWidth(), r.getY());
}
