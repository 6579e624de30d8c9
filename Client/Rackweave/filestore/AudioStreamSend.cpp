/*
 * Encodes live audio while it is being recorded and sends it as a new server file. The audio
 * thread writes interleaved floats into a ring buffer through pushAudio(), and run() reads them
 * out, packs them and hands the blocks to the messenger. The two sides share the FIFO and a few
 * atomics, without a lock. Sending begins when startPosition becomes non-negative, so the skip and
 * silence counts must be set before it. Audio pushed earlier already collects in the FIFO and is
 * dropped once that is full.
 */
#include "AudioStreamSend.h"

#include "LogText.h"
#include "Sender.h"
#include "WavPackEncoder.h"

#include <cstring>
#include <vector>

namespace rkw
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (" " + text);
}

// nextInt excludes its bound, so ids lie between 0 and 0x7FFFFFFE and are not negative.
int newTransferId()
{
    juce::Random random;
    random.setSeedRandomly();
    return random.nextInt (0x7FFFFFFF);
}

juce::String twoDigits (int value)
{
    return juce::String (value).paddedLeft ('0', 2);
}
}

juce::String AudioStreamSend::makeFileName (const juce::Time& t)
{
    // getMonth() counts from 0, hence the + 1: March is 2 and is written 03. The fixed two-digit
    // fields make names sort by time within a century.
    return "D-" + twoDigits (t.getYear() % 100) + "-" + twoDigits (t.getMonth() + 1) + "-" + twoDigits (t.getDayOfMonth())
         + "-" + twoDigits (t.getHours()) + "-" + twoDigits (t.getMinutes()) + "-" + twoDigits (t.getSeconds()) + ".wav";
}

// Rate and channel count are raised to at least 1 so that no buffer is empty. At 48000 Hz the FIFO
// has 96000 slots, of which 95999 can be filled. fifoData is sized from fifo, so fifo must stay
// declared before it.
AudioStreamSend::AudioStreamSend (int rate, int channels, Sender* s, std::function<void (int)> finished)
    : juce::Thread ("AudioStreamSend"),
      transferId (newTransferId()),
      sender (s),
      messenger (transferId, s, "audio stream send"),
      numChannels (juce::jmax (1, channels)),
      sampleRate (juce::jmax (1, rate)),
      onFinished (std::move (finished)),
      fifo (2 * juce::jmax (1, rate)),
      fifoData ((size_t) fifo.getTotalSize() * (size_t) juce::jmax (1, channels), true)
{
    // The name and the completion must exist before the thread starts, as run() uses both.
    fileName = makeFileName (juce::Time::getCurrentTime());
    completion = std::make_unique<TransferCompletion> (transferId);
    startThread();
    log ("audio stream send, id: " + juce::String (transferId) + ", start, file: " + LogText::outside (fileName));
}

AudioStreamSend::~AudioStreamSend()
{
    signalThreadShouldExit();
    notify();
    if (! waitForThreadToExit (stopWaitMs))
    {
        log ("audio stream send, thread did not complete");
        // The FIFO and the encoder's callback target must outlive the thread.
        waitForThreadToExit (-1);
    }
    completion->revoke();
    log ("audio stream send, id: " + juce::String (transferId) + ", complete");
    fifoData.free();
}

void AudioStreamSend::pushAudio (const juce::AudioBuffer<float>& block)
{
    pushAudio (block, block.getNumSamples());
}

void AudioStreamSend::pushAudio (const juce::AudioBuffer<float>& block, int numSamples)
{
    const int n = juce::jmin (numSamples, block.getNumSamples());
    if (n <= 0)
        return;

    int start1, size1, start2, size2;
    // Free space that wraps round the buffer's end comes as two ranges: 100 frames with 30 slots
    // left before the end give 30 and 70. frame runs on across both, so the source is read without
    // a gap.
    fifo.prepareToWrite (n, start1, size1, start2, size2);

    const int blockChannels = block.getNumChannels();
    const auto channels = (size_t) numChannels;
    int frame = 0;
    for (const auto& [start, size] : { std::pair { start1, size1 }, std::pair { start2, size2 } })
    {
        for (int i = 0; i < size; ++i, ++frame)
        {
            float* dest = fifoData.get() + (size_t) (start + i) * channels;
            for (int ch = 0; ch < numChannels; ++ch)
                // A layout that shrank after the upload began records silence
                // on the channels it lost.
                dest[ch] = ch < blockChannels ? block.getSample (ch, frame) : 0.0f;
        }
    }
    // Publishes the frames to the reading thread, so it must follow the copying.
    fifo.finishedWrite (size1 + size2);

    // When the FIFO is short of room the block's tail is lost, not audio that is already stored.
    if (size1 + size2 < n)
        droppedFrames.fetch_add (n - (size1 + size2), std::memory_order_relaxed);
}

// The length is sent as 0, since a live recording's length is not known at its start.
void AudioStreamSend::sendFileCmd (int cmd, const juce::String& name, juce::int64 timeReference)
{
    messenger.sendCmd (cmd, name, 0, timeReference);
}

void AudioStreamSend::sendFileData (const void* bytes, int count)
{
    messenger.sendData (bytes, count);
}

void AudioStreamSend::run()
{
    WavPackEncoder encoder (&AudioFileMessenger::blockOutput, &messenger);
    if (! encoder.isOpen() || ! encoder.configure (numChannels, sampleRate, 32, true))
    {
        // The owner must hear of it, or it would wait for this upload forever.
        log ("ERROR, audio stream send, id: " + juce::String (transferId) + ", encoder cannot open");
        completion->postToMessageThread (onFinished);
        return;
    }

    // Polled, because the setters merely store atomics and do not wake the thread.
    while (startPosition.load() < 0 && ! threadShouldExit())
        wait (idleSleepMs);
    if (threadShouldExit())
        return;

    try
    {
        // Read after startPosition was seen to be set; that order makes the counts stored before
        // it visible here.
        int silence = silenceFrames.load();
        sendFileCmd (0, fileName, startPosition.load());

        const auto channels = (size_t) numChannels;
        std::vector<std::int32_t> work ((size_t) maxChunkFrames * channels, 0);

        // Lead-in silence is packed in chunks too: 10000 frames go as 4096, 4096 and 1808.
        while (silence > 0 && ! threadShouldExit() && ! messenger.hasFailed())
        {
            const int n = juce::jmin (silence, maxChunkFrames);
            encoder.pack (work.data(), (std::uint32_t) n);   // all zeros: 0.0f has all bits clear
            silence -= n;
        }

        while (! threadShouldExit() && ! messenger.hasFailed())
        {
            const int ready = fifo.getNumReady();
            if (ready == 0)
            {
                if (finished.load())
                    break;
                wait (idleSleepMs);
                continue;
            }

            const int n = juce::jmin (ready, maxChunkFrames);
            int start1, size1, start2, size2;
            fifo.prepareToRead (n, start1, size1, start2, size2);
            // The one or two ranges are joined into one contiguous chunk. Floats are copied as raw
            // bits, since the encoder takes 32-bit words.
            std::memcpy (work.data(), fifoData.get() + (size_t) start1 * channels, (size_t) size1 * channels * sizeof (float));
            if (size2 > 0)
                std::memcpy (work.data() + (size_t) size1 * channels, fifoData.get() + (size_t) start2 * channels,
                             (size_t) size2 * channels * sizeof (float));

            int offset = 0;
            // A skip may span chunks. With 5000 to skip and full chunks, the first 4096 frames are
            // dropped whole, then 904 of the next, of which 3192 are packed.
            const int toSkip = skipFrames.load();
            if (toSkip >= 1)
            {
                offset = juce::jmin (n, toSkip);
                skipFrames.fetch_sub (offset);
            }
            if (n - offset > 0)
            {
                // Source and destination overlap when less than half the chunk is skipped, which
                // memmove allows and memcpy does not.
                if (offset > 0)
                    std::memmove (work.data(), work.data() + (size_t) offset * channels,
                                  (size_t) (n - offset) * channels * sizeof (std::int32_t));
                encoder.pack (work.data(), (std::uint32_t) (n - offset));
            }
            // Skipped frames are released as well; the slots may be overwritten from here on,
            // which is why the data was copied out first.
            fifo.finishedRead (size1 + size2);
        }

        encoder.flush();
        encoder.close();
        sendFileCmd (1, fileName, 0);
    }
    catch (const std::exception& e)
    {
        log ("ERROR, audio stream send, id: " + juce::String (transferId) + ", " + LogText::ofException (e));
    }

    encoder.close();
    completion->postToMessageThread (onFinished);
}
}
