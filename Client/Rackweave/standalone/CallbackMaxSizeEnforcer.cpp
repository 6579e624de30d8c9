/*
 * Passes a device's callbacks on to inner, which is held by reference and so must outlive this
 * object. A device start records the limits that the audio callback then works by; until then the
 * limit is 0 and blocks go through uncut.
 */
#include "CallbackMaxSizeEnforcer.h"

CallbackMaxSizeEnforcer::CallbackMaxSizeEnforcer (juce::AudioIODeviceCallback& c) : inner (c)
{
}

void CallbackMaxSizeEnforcer::prepare (int maximumSamples, int numInputs, int numOutputs)
{
    // A negative size becomes 0, which the audio callback takes as no limit.
    maximumBlockSize = juce::jmax (0, maximumSamples);
    inputPieces.assign ((size_t) juce::jmax (0, numInputs), nullptr);
    outputPieces.assign ((size_t) juce::jmax (0, numOutputs), nullptr);
}

void CallbackMaxSizeEnforcer::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // The limit and arrays are set before inner hears of the start.
    prepare (device->getCurrentBufferSizeSamples(), device->getActiveInputChannels().countNumberOfSetBits(),
             device->getActiveOutputChannels().countNumberOfSetBits());
    inner.audioDeviceAboutToStart (device);
}

void CallbackMaxSizeEnforcer::audioDeviceStopped()
{
    inner.audioDeviceStopped();
}

void CallbackMaxSizeEnforcer::audioDeviceIOCallbackWithContext (const float* const* in, int numIns, float* const* out,
                                                                int numOuts, int numSamples,
                                                                const juce::AudioIODeviceCallbackContext& context)
{
    // More channels than the device announced would need new arrays: pass
    // such a call on whole rather than allocate here.
    if (maximumBlockSize <= 0 || numSamples <= maximumBlockSize || (size_t) numIns > inputPieces.size()
        || (size_t) numOuts > outputPieces.size())
    {
        inner.audioDeviceIOCallbackWithContext (in, numIns, out, numOuts, numSamples, context);
        return;
    }

    for (int done = 0; done < numSamples; done += maximumBlockSize)
    {
        // With a limit of 512, a call of 1200 samples becomes pieces of 512, 512 and 176.
        const int piece = juce::jmin (maximumBlockSize, numSamples - done);
        // A null channel stays null in each piece; adding the offset would make it look like a
        // usable pointer.
        for (int c = 0; c < numIns; ++c)
            inputPieces[(size_t) c] = in[c] != nullptr ? in[c] + done : nullptr;
        for (int c = 0; c < numOuts; ++c)
            outputPieces[(size_t) c] = out[c] != nullptr ? out[c] + done : nullptr;
        inner.audioDeviceIOCallbackWithContext (inputPieces.data(), numIns, outputPieces.data(), numOuts, piece,
                                                context);
    }
}
