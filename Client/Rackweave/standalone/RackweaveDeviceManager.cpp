/*
 * Chooses the device types when the manager builds its list: exactly "1" in the environment leaves
 * only the dummy type, otherwise JUCE's defaults apply.
 */
#include "RackweaveDeviceManager.h"

#include "DummyAudioDeviceType.h"

bool RackweaveDeviceManager::dummyAudioRequested()
{
    return juce::SystemStats::getEnvironmentVariable ("RACKWEAVE_DUMMY_AUDIO", {}) == "1";
}

void RackweaveDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    if (dummyAudioRequested())
    {
        types.add (DummyAudioDeviceType::createDefault().release());
        return;
    }
    juce::AudioDeviceManager::createAudioDeviceTypes (types);
}
