/*
 * Ties processor, player and audio device together and keeps their state in the settings.
 * Construction creates the processor, opens the device, restores the processor's state and only
 * then hands the processor to the player; destruction detaches it first. The device manager is
 * given maxSizeEnforcer, built around this object, and the callback here replaces muted input with
 * silence before the player runs. The mute choice lives in shouldMuteInput for the message thread
 * and is mirrored in the atomic muteInput for the audio thread.
 */
#include "RackweavePluginHolder.h"

#include "BoundedXml.h"
#include "HolderSettingsComponent.h"

// The one processor of every deliverable.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

RackweavePluginHolder::RackweavePluginHolder (juce::PropertySet* s, const juce::String& preferredDefaultDeviceName,
                                              const juce::Array<PluginInOuts>& channels)
    : settings (s), channelConfiguration (channels)
{
    // A Value tells its listeners asynchronously, so valueChanged() runs later from the message
    // loop. Until then muteInput's own initial true keeps the input silent.
    shouldMuteInput.addListener (this);
    shouldMuteInput = true;

    RackweavePluginHolder::createPlugin();

    // Must follow createPlugin(): the channel count is 0 while there is no processor.
    const bool enableAudioInput = getNumInputChannels() > 0;
    init (enableAudioInput, preferredDefaultDeviceName);
}

RackweavePluginHolder::~RackweavePluginHolder()
{
    stopTimer();
    // The processor's state is not saved here. Call savePluginState() before destruction;
    // afterwards it finds no processor and returns.
    RackweavePluginHolder::deletePlugin();
    saveAudioDeviceState();
    // The player is declared after the device manager and so destroyed before it. Without these
    // removals the manager could still call into dead objects.
    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    deviceManager.removeAudioCallback (&maxSizeEnforcer);
    shouldMuteInput.removeListener (this);
}

void RackweavePluginHolder::createPlugin()
{
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    // A processor takes its wrapper type from this setting while it is constructed, so it is set
    // just before and reset just after, to leave later processors unaffected.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    processor.reset (createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    jassert (processor != nullptr);

    processor->disableNonMainBuses();
    // Provisional values; the player prepares the processor with the device's real ones when it
    // starts.
    processor->setRateAndBufferSizeDetails (44100, 512);
    processorHasPotentialFeedbackLoop = getNumInputChannels() > 0 && getNumOutputChannels() > 0;
}

void RackweavePluginHolder::deletePlugin()
{
    // The player must let go first, or the audio thread could call a deleted processor.
    stopPlaying();
    processor = nullptr;
}

void RackweavePluginHolder::init (bool enableAudioInput, const juce::String& preferredDefaultDeviceName)
{
    // Callbacks are registered before the device opens, and the state is restored before playing
    // starts, so the first processed block already uses the saved state.
    deviceManager.addAudioCallback (&maxSizeEnforcer);
    deviceManager.addMidiInputDeviceCallback ({}, &player);
    reloadAudioDeviceState (enableAudioInput, preferredDefaultDeviceName);
    reloadPluginState();
    startPlaying();
}

void RackweavePluginHolder::startPlaying()
{
    player.setProcessor (processor.get());
}

void RackweavePluginHolder::stopPlaying()
{
    player.setProcessor (nullptr);
}

int RackweavePluginHolder::getNumInputChannels() const
{
    if (processor == nullptr)
        return 0;
    // Only the first configuration counts: with { 2, 2 } first, the result is 2 whatever follows.
    // The processor's main bus decides only when the list is empty.
    return channelConfiguration.size() > 0 ? channelConfiguration[0].numIns
                                           : processor->getMainBusNumInputChannels();
}

int RackweavePluginHolder::getNumOutputChannels() const
{
    if (processor == nullptr)
        return 0;
    return channelConfiguration.size() > 0 ? channelConfiguration[0].numOuts
                                           : processor->getMainBusNumOutputChannels();
}

void RackweavePluginHolder::savePluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;
    juce::MemoryBlock data;
    processor->getStateInformation (data);
    settings->setValue ("filterState", data.toBase64Encoding());
}

void RackweavePluginHolder::reloadPluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;
    juce::MemoryBlock data;
    // Text that does not decode, or decodes to no bytes, leaves the processor as it was created.
    if (data.fromBase64Encoding (settings->getValue ("filterState")) && data.getSize() > 0)
        processor->setStateInformation (data.getData(), (int) data.getSize());
}

void RackweavePluginHolder::saveAudioDeviceState()
{
    if (settings == nullptr)
        return;
    if (RackweaveDeviceManager::dummyAudioRequested())
    {
        // The device without hardware is never stored: the user's own choice
        // stays for the next run with a sound card.
        settings->setValue ("audioSetup", settings->getValue ("audioSetup"));
    }
    else
    {
        // Null as long as no set-up was chosen explicitly, so a device picked by default is not
        // stored as the user's choice.
        auto xml = deviceManager.createStateXml();
        settings->setValue ("audioSetup",
                            xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                           : juce::String());
    }
    settings->setValue ("shouldMuteInput", (bool) shouldMuteInput.getValue() ? "1" : "0");
}

void RackweavePluginHolder::reloadAudioDeviceState (bool enableAudioInput, const juce::String& preferredDefaultDeviceName)
{
    std::unique_ptr<juce::XmlElement> savedState;
    if (settings != nullptr)
    {
        // user.xml may have been edited or damaged: read only what parses safely.
        savedState = rkw::BoundedXml::parse (settings->getValue ("audioSetup"));
        // Muted unless a stored value says otherwise; without settings the constructor's true
        // stands.
        shouldMuteInput.setValue (settings->getIntValue ("shouldMuteInput", 1) != 0);
    }

    const int inputs = getNumInputChannels();
    const int outputs = getNumOutputChannels();
    // XML with another root tag counts as no saved state, and a default device is tried instead.
    const bool usable = savedState != nullptr && savedState->hasTagName ("DEVICESETUP");
    // A device that cannot be opened leaves the program silent until the user
    // picks another one in the dialog.
    const auto error = deviceManager.initialise (enableAudioInput ? inputs : 0, outputs, usable ? savedState.get() : nullptr,
                                                 true, preferredDefaultDeviceName, nullptr);
    if (error.isNotEmpty())
        juce::Logger::writeToLog (" standalone, audio device: " + error);
}

void RackweavePluginHolder::valueChanged (juce::Value& value)
{
    // The audio thread reads only the atomic copy, since a juce::Value is not made for use across
    // threads.
    const bool muted = (bool) value.getValue();
    muteInput.exchange (muted);
    // Stored at once: a run that ends without a clean exit keeps the choice.
    if (settings != nullptr)
        settings->setValue ("shouldMuteInput", muted ? "1" : "0");
}

void RackweavePluginHolder::audioDeviceIOCallbackWithContext (const float* const* in, int numIns,
                                                              float* const* out, int numOuts, int numSamples,
                                                              const juce::AudioIODeviceCallbackContext& context)
{
    // With a buffer of 2 channels and 512 samples, a muted block of 512 gets silent channels,
    // while one of 1024 does not fit and goes on with no input channels at all. Neither way
    // allocates on the audio thread.
    if (muteInput.load() && emptyBuffer.getNumChannels() > 0 && numSamples <= emptyBuffer.getNumSamples())
    {
        emptyBuffer.clear (0, numSamples);
        in = emptyBuffer.getArrayOfReadPointers();
        // The count must not exceed the pointers the silent buffer holds.
        numIns = juce::jmin (numIns, emptyBuffer.getNumChannels());
    }
    else if (muteInput.load())
    {
        in = nullptr;
        numIns = 0;
    }
    player.audioDeviceIOCallbackWithContext (in, numIns, out, numOuts, numSamples, context);
}

void RackweavePluginHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // Sized here, before the callbacks begin, with one channel for each active input.
    emptyBuffer.setSize (device->getActiveInputChannels().countNumberOfSetBits(), device->getCurrentBufferSizeSamples());
    emptyBuffer.clear();
    player.audioDeviceAboutToStart (device);
    player.setMidiOutput (deviceManager.getDefaultMidiOutput());
}

void RackweavePluginHolder::audioDeviceStopped()
{
    player.setMidiOutput (nullptr);
    player.audioDeviceStopped();
    emptyBuffer.setSize (0, 0);
}

void RackweavePluginHolder::showAudioSettingsDialog()
{
    // A fallback: the default layout of the processor's first output bus replaces it when there is
    // one.
    int maxNumOutputChannels = channelConfiguration.size() > 0 ? juce::jmax (0, (int) channelConfiguration[0].numOuts) : 0;
    if (processor != nullptr)
        if (auto* bus = processor->getBus (false, 0))
            maxNumOutputChannels = juce::jmax (0, bus->getDefaultLayout().size());

    auto content = std::make_unique<SettingsComponent> (*this, deviceManager, maxNumOutputChannels);
    // The width must be set first, because setToRecommendedSize() changes only the height.
    content->setSize (500, 550);
    content->setToRecommendedSize();

    juce::DialogWindow::LaunchOptions o;
    // The dialog now owns the content, and the local pointer is null, hence o.content below. The
    // content refers to this holder, which must outlive the dialog.
    o.content.setOwned (content.release());
    o.dialogTitle = juce::translate ("Audio Output Devices");
    o.dialogBackgroundColour = o.content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    o.escapeKeyTriggersCloseButton = true;
    o.useNativeTitleBar = true;
    o.resizable = false;
    o.launchAsync();
}
