/*
 * Simulates an audio device with a thread that calls the callback at timed intervals, feeding it
 * cleared input and collecting its output in memory. open() settles the format, sizes the buffers
 * and starts the thread; start() and stop() only attach and detach the callback, which
 * callbackLock guards. The thread reads the format and buffers without that lock, so they may
 * change only while it is not running.
 */
#include "DummyAudioDevice.h"

DummyAudioDevice::DummyAudioDevice (const Description& d, const juce::String& typeName)
    : juce::AudioIODevice (d.name, typeName), juce::Thread ("Dummy audio"), description (d)
{
}

DummyAudioDevice::~DummyAudioDevice()
{
    close();
}

int DummyAudioDevice::getDefaultBufferSize()
{
    return description.bufferSizes.isEmpty() ? 512 : description.bufferSizes.getFirst();
}

juce::String DummyAudioDevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                                     double rate, int size)
{
    // Ends any earlier thread before the buffers it points into are resized.
    close();
    if (description.sampleRates.isEmpty())
        return "no sample rates";
    // An unlisted rate falls back to the last one: with 44100 and 48000 listed, 96000 gives 48000.
    sampleRate = description.sampleRates.contains (rate) ? rate : description.sampleRates.getLast();
    bufferSize = size > 0 ? size : getDefaultBufferSize();
    activeInputs = inputChannels;
    // Drops channels the device lacks: with two names and bits 0 to 3 set, only bits 0 and 1
    // remain.
    activeInputs.setRange (description.inputNames.size(), juce::jmax (0, activeInputs.getHighestBit() + 1), false);
    activeOutputs = outputChannels;
    activeOutputs.setRange (description.outputNames.size(), juce::jmax (0, activeOutputs.getHighestBit() + 1), false);

    const int samples = bufferSize * juce::jmax (1, description.deliveredBlocksPerCallback);
    inputs.setSize (juce::jmax (1, description.inputNames.size()), samples);
    outputs.setSize (juce::jmax (1, description.outputNames.size()), samples);
    inputs.clear();
    opened = true;
    startThread();
    return {};
}

void DummyAudioDevice::close()
{
    stop();
    stopThread (2000);
    opened = false;
}

void DummyAudioDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    if (! opened || newCallback == nullptr)
        return;
    // The callback prepares itself before the thread can see it and deliver a block.
    newCallback->audioDeviceAboutToStart (this);
    const juce::ScopedLock sl (callbackLock);
    callback = newCallback;
}

void DummyAudioDevice::stop()
{
    juce::AudioIODeviceCallback* old = nullptr;
    {
        // Taking the lock waits for a running delivery to finish, so none can overlap or follow
        // audioDeviceStopped(). A second stop() finds null and does nothing.
        const juce::ScopedLock sl (callbackLock);
        std::swap (old, callback);
    }
    if (old != nullptr)
        old->audioDeviceStopped();
}

void DummyAudioDevice::run()
{
    const int blocks = juce::jmax (1, description.deliveredBlocksPerCallback);
    // Must match the length allocated in open(). A bufferSize of 512 with 4 blocks gives 2048
    // samples per call, about 42.7 ms at 48000 Hz.
    const int samples = bufferSize * blocks;
    const double periodMs = 1000.0 * samples / juce::jmax (1.0, sampleRate);
    auto next = juce::Time::getMillisecondCounterHiRes() + periodMs;

    std::vector<const float*> in;
    std::vector<float*> out;
    // Inactive channels are left out, so the callback's indexes count active channels only.
    for (int c = 0; c < description.inputNames.size(); ++c)
        if (activeInputs[c])
            in.push_back (inputs.getReadPointer (c));
    for (int c = 0; c < description.outputNames.size(); ++c)
        if (activeOutputs[c])
            out.push_back (outputs.getWritePointer (c));

    while (! threadShouldExit())
    {
        // The device's own clock: one delivery per period.
        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (now < next)
        {
            // Waiting at least 1 ms avoids spinning on a fraction; the loop then checks the clock
            // again.
            wait (juce::jmax (1, (int) (next - now)));
            continue;
        }
        next += periodMs;
        // Missed periods are skipped, not delivered in a burst: with a period of 10, due at 100
        // but reached at 135, the next falls at 145. A smaller delay keeps the old rhythm.
        if (next < now)
            next = now + periodMs;

        const juce::ScopedLock sl (callbackLock);
        if (callback != nullptr)
        {
            callback->audioDeviceIOCallbackWithContext (in.data(), (int) in.size(), out.data(), (int) out.size(),
                                                        samples, {});
            ++callbackCount;
        }
    }
}
