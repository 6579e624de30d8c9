/*
 * Runs AudioStreamSend against a LoopbackPeer and checks the messages that arrive, the audio they
 * decode to through AudioFileReceive, and the log. Audio goes in through pushAudio; setting
 * startPosition starts the sending and setting finished ends it, so silenceFrames and skipFrames
 * are set before startPosition. The finish callback comes through the message loop, so a test sees
 * it only while pumping. The global allocation functions are replaced here to let one test count
 * what pushAudio allocates.
 */
#include "AudioFileReceive.h"
#include "AudioStreamSend.h"
#include "LoopbackPeer.h"
#include "MessagePump.h"
#include "TransferTest.h"
#include "TransferTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

// Allocation counter for the audio-thread path: every operator new (and,
// outside sanitizer builds, every malloc) made on a thread that has counting
// switched on is counted.
namespace
{
// Set per thread, so the stream's and the peer's own threads can allocate during the measurement
// without being counted.
thread_local bool countAllocations = false;
std::atomic<long> allocations { 0 };

void noteAllocation()
{
    if (countAllocations)
        allocations.fetch_add (1, std::memory_order_relaxed);
}
}

// These are the allocation functions themselves, so free() is the match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new (std::size_t n)
{
    // Where malloc is replaced too, one new is counted here and again in malloc. The tests only
    // ask whether the count is zero.
    noteAllocation();
    // malloc may return null for 0 bytes, which would look like a failure, while new has to return
    // a valid pointer.
    if (void* p = std::malloc (n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t n) { return operator new (n); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept { noteAllocation(); return std::malloc (n == 0 ? 1 : n); }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept { noteAllocation(); return std::malloc (n == 0 ? 1 : n); }
// Each form of new above ends in malloc, so each form of delete has to end in free.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
// The glibc functions behind the public names. The replacements must call these, since calling
// malloc from malloc would recurse without end.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* malloc (std::size_t n)
{
    noteAllocation();
    return __libc_malloc (n);
}
extern "C" void* calloc (std::size_t n, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (n, size);
}
extern "C" void* realloc (void* p, std::size_t n)
{
    noteAllocation();
    return __libc_realloc (p, n);
}
#endif

using namespace rkw;
using namespace rkw::test;

namespace
{
using Id = ClientAudio::msg_base;

class StreamTest : public TransferTest
{
protected:
    StreamTest() : TransferTest ("rkw-stream-") {}
};

// The value is never 0, so audio cannot be mistaken for silence: frame 0 gives 1/20001 and frame
// 19999 gives 20000/20001, after which the ramp repeats. Odd channels are negative.
float sampleAt (int frame, int channel)
{
    // Distinct per frame and channel, so shifted or dropped frames show.
    return (float) ((frame % 20000) + 1) / 20001.0f * (channel % 2 == 0 ? 1.0f : -1.0f);
}

// firstFrame lets several calls continue one signal. 6000 frames in blocks of 512 make 11 full
// blocks and a last one of 368.
void pushFrames (AudioStreamSend& stream, int firstFrame, int frames, int channels, int blockSize)
{
    juce::AudioBuffer<float> block (channels, blockSize);
    for (int done = 0; done < frames; done += blockSize)
    {
        const int n = std::min (blockSize, frames - done);
        // Shrinks for the last block without reallocating. Old content need not be kept or
        // cleared, as each sample is set below.
        block.setSize (channels, n, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                block.setSample (ch, i, sampleAt (firstFrame + done + i, ch));
        stream.pushAudio (block);
    }
}

// Pushes the data messages in their order of arrival. If they hold no audio there is no file, and
// the result is a default DecodedAudio.
DecodedAudio decodeMessages (const std::vector<EnvelopePtr>& messages, const juce::File& target)
{
    {
        AudioFileReceive receive (target, 0, 0);
        receive.setComplete();
        for (const auto& m : messages)
            if (m->id() == Id::AUDIO_FILE_DATA)
                receive.push (m->audio_file_data().data().data(), (int) m->audio_file_data().data().size());
    }
    if (! target.existsAsFile())
        return {};
    return readAudioFile (target);
}

// The caller must keep the frame in range, as the index is not checked. With 6 channels, frame 2
// of channel 1 is entry 13.
float floatAt (const DecodedAudio& d, size_t frame, int channel)
{
    float f;
    std::memcpy (&f, &d.interleaved[frame * (size_t) d.numChannels + (size_t) channel], sizeof (f));
    return f;
}
}

// juce::Time counts months from 0, so 2 is March and appears as 03.
TEST (StreamFileName, DateAndTimeTwoDigitsEach)
{
    EXPECT_EQ (AudioStreamSend::makeFileName (juce::Time (2026, 2, 5, 9, 4, 7)), "D-26-03-05-09-04-07.wav");
    EXPECT_EQ (AudioStreamSend::makeFileName (juce::Time (2031, 11, 31, 23, 59, 58)), "D-31-12-31-23-59-58.wav");
}

// Silence first, skipped frames dropped, then the host's audio unchanged.
TEST_F (StreamTest, SilenceAndSkipGiveTheFrameCounts)
{
    struct Case { const char* name; int silence; int skip; int pushed; int channels; bool pushWhileRunning; };
    // The expected length is the silence plus what is left after the skip: 441 + 19900 = 20341
    // frames for "both", and 0 for skipAll, where the skip is longer than the audio.
    const std::vector<Case> cases {
        { "plain", 0, 0, 6000, 2, false },
        { "silence10000", 10000, 0, 6000, 2, false },
        { "skip3000", 0, 3000, 6000, 2, false },
        { "both", 441, 100, 20000, 1, false },
        { "skipAll", 0, 9000, 6000, 2, false },
        { "whileRunning", 700, 1500, 30000, 6, true },
    };

    LoopbackPeer peer;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Transfer ids start at 0, so -1 means that the callback has not come yet.
        int finishedId = -1;
        auto stream = std::make_unique<AudioStreamSend> (48000, c.channels, &peer.sender(), [&] (int id) { finishedId = id; });
        const int id = stream->getTransferId();
        EXPECT_GE (id, 0);

        // Audio pushed before the start waits in the FIFO and must come out complete.
        if (! c.pushWhileRunning)
            pushFrames (*stream, 0, c.pushed, c.channels, 512);
        stream->silenceFrames = c.silence;
        stream->skipFrames = c.skip;
        stream->startPosition = 123456;
        if (c.pushWhileRunning)
        {
            // Pushes 13 rounds while the stream is sending, the last with 1200 frames.
            for (int done = 0; done < c.pushed; done += 2400)
            {
                pushFrames (*stream, done, std::min (2400, c.pushed - done), c.channels, 480);
                juce::Thread::sleep (5);
            }
        }
        stream->finished = true;

        ASSERT_TRUE (pumpUntil ([&] { return finishedId >= 0; }, 20000));
        EXPECT_EQ (finishedId, id);
        EXPECT_EQ (stream->getDroppedFrames(), 0);
        // Read before the stream is destroyed, as the messages are compared with it afterwards.
        const auto fileName = stream->getFileName().toStdString();
        stream.reset();
        EXPECT_TRUE (log.contains (" audio stream send, id: " + std::to_string (id) + ", complete"));

        // The callback tells only that the stream is done, not that the peer has received
        // everything, so this waits for the end command.
        ASSERT_TRUE (peer.waitFor ([&] (const auto& all) {
            const auto mine = ofTransfer (all, id);
            return ! mine.empty() && mine.back()->id() == Id::AUDIO_FILE_CMD && mine.back()->audio_file_cmd().cmd() == 1;
        }, 5000));
        const auto messages = ofTransfer (peer.received(), id);
        const auto& start = messages.front()->audio_file_cmd();
        EXPECT_EQ (start.cmd(), 0);
        EXPECT_EQ (start.file_name(), fileName);
        // The length is not known at the start, so 0 is sent; the time reference travels only with
        // the start command.
        EXPECT_EQ (start.num_samples(), 0);
        EXPECT_EQ (start.time_reference(), 123456);
        const auto& end = messages.back()->audio_file_cmd();
        EXPECT_EQ (end.file_name(), fileName);
        EXPECT_EQ (end.num_samples(), 0);
        EXPECT_EQ (end.time_reference(), 0);

        const auto decoded = decodeMessages (messages, folder.getChildFile (juce::String (c.name) + ".wav"));
        const int kept = std::max (0, c.pushed - c.skip);
        EXPECT_EQ (decoded.frames, c.silence + kept);
        // With a wrong length the loop below could read beyond the decoded samples.
        if (decoded.frames != c.silence + kept)
            continue;
        EXPECT_TRUE (decoded.isFloat || decoded.frames == 0);
        bool exact = true;
        for (int f = 0; f < c.silence + kept && exact; ++f)
            for (int ch = 0; ch < c.channels; ++ch)
            {
                // Frame 441 of "both" is the first after the silence and must be pushed frame 441
                // - 441 + 100 = 100.
                const float expected = f < c.silence ? 0.0f : sampleAt (f - c.silence + c.skip, ch);
                exact = exact && floatAt (decoded, (size_t) f, ch) == expected;
            }
        EXPECT_TRUE (exact);
    }
}

// startPosition is never set, so the pushed frames stay in the FIFO and are discarded with the
// stream. The complete line is logged all the same.
TEST_F (StreamTest, NeverStartedSendsNothing)
{
    LoopbackPeer peer;
    bool called = false;
    int id = 0;
    {
        AudioStreamSend stream (44100, 2, &peer.sender(), [&] (int) { called = true; });
        id = stream.getTransferId();
        pushFrames (stream, 0, 5000, 2, 512);
    }
    // The stream's thread has ended: a message queued now arrives behind
    // anything it sent, and the loop reaches anything it posted.
    ASSERT_TRUE (peer.flush (failAfterMs));
    ASSERT_TRUE (pumpPosted (failAfterMs));
    EXPECT_FALSE (called);
    EXPECT_TRUE (ofTransfer (peer.received(), id).empty());
    EXPECT_TRUE (log.contains (" audio stream send, id: " + std::to_string (id) + ", complete"));
}

// Two seconds less the slot the FIFO keeps free; the rest is dropped, counted.
TEST_F (StreamTest, FifoHoldsTwoSecondsAndDropsTheRest)
{
    // Without a start nothing drains the FIFO, so the count is exact: 2 x 48000 - 1 = 95999 frames
    // fit and 4001 are dropped. No sender is needed.
    AudioStreamSend stream (48000, 2, nullptr, {});
    EXPECT_EQ (stream.getFifoCapacityFrames(), 95999);
    pushFrames (stream, 0, 100000, 2, 1000);
    EXPECT_EQ (stream.getDroppedFrames(), 100000 - 95999);
}

TEST_F (StreamTest, PushAudioDoesNotAllocate)
{
    LoopbackPeer peer;
    AudioStreamSend stream (48000, 2, &peer.sender(), {});
    stream.startPosition = 0;

    // Also covers blocks with fewer and with more channels than the stream's two. They are built
    // before counting starts, as the buffers allocate.
    const std::vector<std::pair<int, int>> shapes { { 2, 512 }, { 1, 64 }, { 8, 1024 }, { 2, 4096 } };
    std::vector<juce::AudioBuffer<float>> blocks;
    for (auto [channels, frames] : shapes)
    {
        blocks.emplace_back (channels, frames);
        blocks.back().clear();
    }

    allocations = 0;
    countAllocations = true;
    // The rounds push 1139200 frames in all, far more than the FIFO holds at once.
    for (int round = 0; round < 200; ++round)
        for (const auto& block : blocks)
            stream.pushAudio (block);
    countAllocations = false;
    EXPECT_EQ (allocations.load(), 0);

    // The counter does see allocations on this thread.
    countAllocations = true;
    auto* probe = new std::vector<int> (100);
    countAllocations = false;
    delete probe;
    EXPECT_GT (allocations.load(), 0);
    stream.finished = true;
}

// A completion posted by a stream that has since been deleted does nothing;
// an encoder that cannot open still reports the end.
TEST_F (StreamTest, CompletionReachesOnlyALiveStream)
{
    LoopbackPeer peer;
    // The callback writes to this from the message loop, and it must still be 0 after the loop has
    // run.
    int calls = 0;
    {
        AudioStreamSend stream (48000, 2, &peer.sender(), [&] (int) { ++calls; });
        const int id = stream.getTransferId();
        stream.startPosition = 0;
        stream.finished = true;
        ASSERT_TRUE (peer.waitFor ([&] (const auto& all) {
            const auto mine = ofTransfer (all, id);
            return ! mine.empty() && mine.back()->audio_file_cmd().cmd() == 1;
        }, 5000));
        // Its last act is posting the completion; the loop must not run yet.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (failAfterMs);
        // Yields and does not pump: pumping would deliver the completion while the stream is still
        // alive.
        while (stream.isThreadRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_FALSE (stream.isThreadRunning());
    }
    // Now the posted completion runs, with its stream already destroyed.
    ASSERT_TRUE (pumpPosted (failAfterMs));
    EXPECT_EQ (calls, 0);

    int failedId = -1;
    // The encoder cannot open with 5000 channels. The callback comes although startPosition and
    // finished are never set.
    auto broken = std::make_unique<AudioStreamSend> (48000, 5000, &peer.sender(), [&] (int id) { failedId = id; });
    ASSERT_TRUE (pumpUntil ([&] { return failedId >= 0; }, 5000));
    EXPECT_EQ (failedId, broken->getTransferId());
    EXPECT_TRUE (log.containsPrefix (" ERROR, audio stream send, id: " + std::to_string (failedId) + ", encoder cannot open"));
}
