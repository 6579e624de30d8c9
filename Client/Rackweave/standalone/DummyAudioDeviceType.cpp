/*
 * Answers the device manager from a fixed table of descriptions: names are listed from it, an
 * index is a position in such a list, and a name is turned back into a new device built from its
 * entry.
 */
#include "DummyAudioDeviceType.h"

DummyAudioDeviceType::DummyAudioDeviceType (const juce::String& typeName,
                                            std::vector<DummyAudioDevice::Description> d, bool separateInsAndOuts)
    : juce::AudioIODeviceType (typeName), devices (std::move (d)), separate (separateInsAndOuts)
{
}

std::unique_ptr<DummyAudioDeviceType> DummyAudioDeviceType::createDefault()
{
    DummyAudioDevice::Description stereo;
    stereo.name = "Dummy Output";
    stereo.outputNames = { "Left", "Right" };
    stereo.inputNames = { "Left", "Right" };
    stereo.sampleRates = { 44100.0, 48000.0 };
    stereo.bufferSizes = { 512, 256, 1024 };
    return std::make_unique<DummyAudioDeviceType> ("Dummy", std::vector<DummyAudioDevice::Description> { stereo });
}

juce::StringArray DummyAudioDeviceType::getDeviceNames (bool wantInputNames) const
{
    juce::StringArray names;
    for (const auto& d : devices)
        if (! wantInputNames || ! d.inputNames.isEmpty())
            names.add (d.name);
    return names;
}

int DummyAudioDeviceType::getDefaultDeviceIndex (bool) const
{
    return devices.empty() ? -1 : 0;
}

int DummyAudioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    // The index counts within the list for the same direction. With A output-only and B both ways,
    // B is 1 as output but 0 as input.
    return device != nullptr ? getDeviceNames (asInput).indexOf (device->getName()) : -1;
}

juce::AudioIODevice* DummyAudioDeviceType::createDevice (const juce::String& outputName, const juce::String& inputName)
{
    // The output name wins when both are given. The caller owns the new device; a name that
    // matches no entry gives null.
    const auto& name = outputName.isNotEmpty() ? outputName : inputName;
    for (const auto& d : devices)
        if (d.name == name)
            return new DummyAudioDevice (d, getTypeName());
    return nullptr;
}
