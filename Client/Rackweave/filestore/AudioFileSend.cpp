/*
 * Reads one local audio file in chunks, packs the samples with WavPack and sends the blocks
 * between a start command and a complete command. The constructor starts the thread and run() does
 * the transfer; encoder blocks reach the send queue through the messenger. A refused block sets
 * the messenger's failure flag, which the loop polls along with the thread's exit flag, while an
 * exception from a command is caught in run(). Success, failure and stop all end at the same
 * completion post, so succeeded must be stored before it.
 */
#include "AudioFileSend.h"

#include "LogText.h"
#include "Sender.h"
#include "WavPackEncoder.h"
#include "WholeByteWavStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>
#include <locale>
#include <memory>
#include <sstream>
#include <vector>

namespace rkw
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (" " + text);
}

// Standard stream output: six significant digits.
juce::String streamFormatted (double value)
{
    // The classic locale keeps the decimal point whatever global locale the host has set: 41.66667
    // prints as 41.6667.
    std::ostringstream out;
    out.imbue (std::locale::classic());
    out << value;
    return out.str();
}
}

AudioFileSend::AudioFileSend (int id, const juce::File& file, const juce::String& path, Sender* s,
                              std::function<void (int)> finished)
    : juce::Thread (path),
      transferId (id),
      localFile (file),
      serverPath (path),
      fileSize (file.getSize()),
      sender (s),
      messenger (id, s, "audio file send"),
      onFinished (std::move (finished)),
      completion (id)
{
    // Started in the body, after the initialiser list, because run() uses the messenger, the
    // callback and the completion at once.
    startThread();
    log ("audio file send, id: " + juce::String (transferId) + ", start, file: " + LogText::outside (serverPath));
}

AudioFileSend::~AudioFileSend()
{
    // notify() ends a throttling wait() early, so the thread sees the exit flag without sleeping
    // out its interval.
    signalThreadShouldExit();
    notify();
    if (! waitForThreadToExit (stopWaitMs))
    {
        log ("audio file send, thread did not complete");
        // No member may go while the thread still uses it.
        waitForThreadToExit (-1);
    }
    completion.revoke();
    log ("audio file send, id: " + juce::String (transferId) + ", complete");
}

void AudioFileSend::sendFileCmd (int cmd, const juce::String& name, juce::int64 totalSamples)
{
    messenger.sendCmd (cmd, name, totalSamples, 0);
}

void AudioFileSend::sendFileData (const void* bytes, int count)
{
    messenger.sendData (bytes, count);
}

void AudioFileSend::run()
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // Samples narrower than whole bytes read as their containers.
    auto stream = WholeByteWavStream::open (localFile);
    // A file that cannot be opened or recognised leaves reader null; the settings below then
    // become 0 and the error branch is taken.
    std::unique_ptr<juce::AudioFormatReader> reader (stream != nullptr ? formats.createReaderFor (std::move (stream)) : nullptr);
    WavPackEncoder encoder (&AudioFileMessenger::blockOutput, &messenger);
    const auto startMs = juce::Time::currentTimeMillis();

    try
    {
        const int numChannels = reader != nullptr ? (int) reader->numChannels : 0;
        const bool isFloat = reader != nullptr && reader->usesFloatingPointData;
        // Float files travel as 32-bit floats whatever their container.
        const int bits = reader == nullptr ? 0 : (isFloat ? 32 : (int) reader->bitsPerSample);

        if (reader != nullptr && encoder.isOpen()
            && encoder.configure (numChannels, (int) reader->sampleRate, bits, isFloat))
        {
            const auto length = reader->lengthInSamples;
            // The announced length counts samples per channel, so it is the same for mono and
            // stereo.
            sendFileCmd (0, serverPath, length);

            const auto channels = (size_t) numChannels;
            std::vector<std::int32_t> interleaved ((size_t) maxChunkFrames * channels);
            // Float files use floatChunk and integer files use planar; the buffer that is not
            // needed stays empty.
            juce::AudioBuffer<float> floatChunk (isFloat ? numChannels : 0, maxChunkFrames);
            std::vector<std::int32_t> planar (isFloat ? 0 : (size_t) maxChunkFrames * channels);
            std::vector<int*> planarChannels (channels);
            for (size_t ch = 0; ch < planarChannels.size() && ! isFloat; ++ch)
                planarChannels[ch] = planar.data() + ch * (size_t) maxChunkFrames;
            // Right-justified in the whole-byte container, as the encoder takes them.
            const int shift = 32 - 8 * WavPackEncoder::bytesPerSampleFor (bits);

            juce::int64 position = 0;
            // With a length of 0 the loop is skipped, yet the start and complete commands still go
            // out.
            while (length > 0 && ! threadShouldExit() && ! messenger.hasFailed())
            {
                // The queue is tested once per chunk, so the limit is a threshold for pausing and
                // not a hard cap on its length.
                while (sender != nullptr && sender->queueSize() > maxQueuedMessages && ! threadShouldExit())
                    wait (throttleSleepMs);

                // The last chunk is the remainder: 10000 frames are read as 4096, 4096 and 1808.
                const int n = (int) juce::jmin ((juce::int64) maxChunkFrames, length - position);
                if (isFloat)
                {
                    reader->read (&floatChunk, 0, n, position, true, true);
                    for (size_t ch = 0; ch < channels; ++ch)
                    {
                        const float* src = floatChunk.getReadPointer ((int) ch);
                        // The encoder takes 32-bit words, so the float's bits are copied
                        // unchanged; a cast would convert the value and lose the fraction.
                        for (int i = 0; i < n; ++i)
                            std::memcpy (&interleaved[(size_t) i * channels + ch], src + i, sizeof (float));
                    }
                }
                else
                {
                    // The reader delivers integers left-justified in 32 bits. For a two-byte
                    // container shift is 16, so 0x12340000 becomes 0x1234.
                    reader->readSamples (planarChannels.data(), numChannels, 0, position, n);
                    for (size_t ch = 0; ch < channels; ++ch)
                        for (int i = 0; i < n; ++i)
                            interleaved[(size_t) i * channels + ch] = planarChannels[ch][i] >> shift;
                }

                encoder.pack (interleaved.data(), (std::uint32_t) n);
                position += n;
                if (position >= length)
                    break;
            }

            // Samples still held by the encoder must leave before the complete command. A push
            // refused during this flush is seen by the failure test that follows.
            encoder.flush();
            encoder.close();

            if (! threadShouldExit() && ! messenger.hasFailed())
            {
                sendFileCmd (1, serverPath, length);
                succeeded.store (true);
                const auto endMs = juce::Time::currentTimeMillis();
                // A file of 1000000 bytes sent as 400000 gives 60 percent; the result is negative
                // when more bytes were sent than the file holds.
                const double reduction = fileSize > 0 ? (double) (float) ((float) (fileSize - messenger.getBytesSent()) / (float) fileSize * 100.0f) : 100.0;
                const double seconds = (double) (float) ((float) (endMs - startMs) / 1000.0f);
                log ("audio file send, id: " + juce::String (transferId) + ", reduction: " + streamFormatted (reduction)
                     + " percent, dur: " + streamFormatted (seconds) + " seconds");
            }
        }
        else if (reader == nullptr)
        {
            log ("ERROR, audio file send, id: " + juce::String (transferId) + ", cannot read: " + localFile.getFullPathName());
        }
        else
        {
            log ("ERROR, audio file send, id: " + juce::String (transferId) + ", encoder cannot open");
        }
    }
    catch (const std::exception& e)
    {
        // A refused push (queue full) ends the upload; the store still hears of it.
        log ("ERROR, audio file send, id: " + juce::String (transferId) + ", " + LogText::ofException (e));
    }

    // Reached also after an exception, which skips the close inside the try block.
    encoder.close();
    completion.postToExecutor (sender != nullptr ? sender->getExecutor() : nullptr, onFinished);
    reader.reset();
    formats.clearFormats();
}
}
