#include "AudioFileReceive.h"
#include "AudioFileSend.h"
#include "LoopbackPeer.h"
#include "TransferTest.h"
#include "TransferTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <sstream>

using namespace rkw;
using namespace rkw::test;

namespace
{
using Id = ClientAudio::msg_base;

class UploadTest : public TransferTest
{
protected:
    UploadTest() : TransferTest ("rkw-upload-") {}
};

struct Finished
{
    std::atomic<int> calls { 0 };
    std::atomic<int> id { -1 };
    std::atomic<bool> onExecutor { false };
};

std::function<void (int)> recordInto (Finished& f, LoopbackPeer& peer)
{
    return [&f, &peer] (int id) {
        f.id = id;
        f.onExecutor = peer.isExecutorThread();
        ++f.calls;
    };
}

bool waitUntil (const std::function<bool()>& cond, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! cond())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (2);
    }
    return true;
}

std::uint32_t le32 (const std::string& s, size_t at)
{
    return (std::uint32_t) (unsigned char) s[at] | (std::uint32_t) (unsigned char) s[at + 1] << 8
         | (std::uint32_t) (unsigned char) s[at + 2] << 16 | (std::uint32_t) (unsigned char) s[at + 3] << 24;
}

// Runs one upload to its end and returns its messages.
std::vector<EnvelopePtr> upload (LoopbackPeer& peer, const juce::File& file, int transferId, const juce::String& path,
                                 Finished& finished)
{
    {
        AudioFileSend send (transferId, file, path, &peer.sender(), recordInto (finished, peer));
        EXPECT_TRUE (waitUntil ([&] { return finished.calls.load() > 0; }, 20000));
    }
    // Everything pushed before the callback is on its way; a started upload
    // has its complete command last.
    peer.waitFor ([&] (const auto& all) {
        const auto mine = ofTransfer (all, transferId);
        return peer.sender().queueSize() == 0
            && (mine.empty() || (mine.back()->id() == Id::AUDIO_FILE_CMD && mine.back()->audio_file_cmd().cmd() == 1));
    }, 5000);
    // The upload's thread has ended; a marker queued now comes behind all it sent.
    EXPECT_TRUE (peer.flush (failAfterMs));
    return ofTransfer (peer.received(), transferId);
}
}

// Local file -> upload messages -> download receiver gives the file's audio
// bit for bit, however the data is cut on the way.
TEST_F (UploadTest, RoundTripsAreBitExact)
{
    const std::vector<SampleFormat> formats {
        { 1, 16, false }, { 2, 16, false }, { 6, 16, false },
        { 1, 24, false }, { 2, 24, false }, { 6, 24, false },
        { 1, 32, true }, { 2, 32, true }, { 6, 32, true },
    };
    LoopbackPeer peer;
    int transferId = 100;

    for (const auto& format : formats)
    {
        SCOPED_TRACE (describe (format));
        const int frames = 10000;   // chunks of 4096, 4096 and 1808
        const auto source = makeInterleaved (format, frames, (std::uint32_t) transferId);
        const auto local = folder.getChildFile ("src-" + juce::String (describe (format)) + ".wav");
        writeAudioFile (local, format, 44100, source);

        Finished finished;
        const juce::String path = "Uploads/" + local.getFileName();
        const auto messages = upload (peer, local, ++transferId, path, finished);
        EXPECT_EQ (finished.calls.load(), 1);
        EXPECT_EQ (finished.id.load(), transferId);
        EXPECT_TRUE (finished.onExecutor.load());

        ASSERT_GE (messages.size(), 3u);
        const auto& start = messages.front()->audio_file_cmd();
        EXPECT_EQ (messages.front()->id(), Id::AUDIO_FILE_CMD);
        EXPECT_EQ (start.cmd(), 0);
        EXPECT_EQ (start.file_name(), path.toStdString());
        EXPECT_EQ (start.num_samples(), frames);
        EXPECT_EQ (start.time_reference(), 0);
        const auto& end = messages.back()->audio_file_cmd();
        EXPECT_EQ (messages.back()->id(), Id::AUDIO_FILE_CMD);
        EXPECT_EQ (end.cmd(), 1);
        EXPECT_EQ (end.file_name(), path.toStdString());
        EXPECT_EQ (end.num_samples(), frames);

        // Exactly one whole block per data message, in the file's own format.
        std::vector<char> stream;
        for (size_t i = 1; i + 1 < messages.size(); ++i)
        {
            ASSERT_EQ (messages[i]->id(), Id::AUDIO_FILE_DATA);
            const auto& data = messages[i]->audio_file_data().data();
            ASSERT_GE (data.size(), 32u);
            EXPECT_EQ (data.substr (0, 4), "wvpk");
            EXPECT_EQ (le32 (data, 4) + 8, data.size());
            const auto flags = le32 (data, 24);
            EXPECT_EQ ((int) (flags & 3) + 1, format.bitsPerSample / 8);     // bytes per sample
            EXPECT_EQ ((flags & 0x80) != 0, format.isFloat);                 // float data
            stream.insert (stream.end(), data.begin(), data.end());
        }

        const auto whole = folder.getChildFile ("whole.wav");
        const auto pieces = folder.getChildFile ("pieces.wav");
        {
            AudioFileReceive receive (whole, 777, frames);
            receive.setComplete();
            for (size_t i = 1; i + 1 < messages.size(); ++i)
            {
                const auto& data = messages[i]->audio_file_data().data();
                receive.push (data.data(), (int) data.size());
            }
        }
        {
            AudioFileReceive receive (pieces, 777, frames);
            receive.setComplete();
            std::mt19937 rng (3);
            for (size_t pos = 0; pos < stream.size();)
            {
                const auto n = std::min ((size_t) std::uniform_int_distribution<int> (1, 7) (rng), stream.size() - pos);
                receive.push (stream.data() + pos, (int) n);
                pos += n;
            }
        }
        const auto decoded = readAudioFile (whole);
        EXPECT_EQ (decoded.numChannels, format.numChannels);
        EXPECT_EQ (decoded.sampleRate, 44100.0);
        EXPECT_EQ (decoded.metadata.getValue ("bwav time reference", {}), "777");
        EXPECT_TRUE (decoded.interleaved == source);

        juce::MemoryBlock a, b;
        whole.loadFileAsData (a);
        pieces.loadFileAsData (b);
        EXPECT_TRUE (a == b);
        whole.deleteFile();
        pieces.deleteFile();
    }
}

// The reference decoder agrees with ours on an uploaded stream.
TEST_F (UploadTest, WvunpackDecodesTheUploadedStream)
{
    const SampleFormat format { 2, 24, false };
    const auto source = makeInterleaved (format, 30000, 8);
    const auto local = folder.getChildFile ("x.wav");
    writeAudioFile (local, format, 48000, source);

    LoopbackPeer peer;
    Finished finished;
    const auto messages = upload (peer, local, 5, "x.wav", finished);
    juce::MemoryOutputStream stream;
    for (const auto& m : messages)
        if (m->id() == Id::AUDIO_FILE_DATA)
            stream.write (m->audio_file_data().data().data(), m->audio_file_data().data().size());
    const auto wv = folder.getChildFile ("x.wv");
    ASSERT_TRUE (wv.replaceWithData (stream.getData(), stream.getDataSize()));

    // Raw output: the stream carries no length, so a reference header would
    // not either; the samples are what matters.
    const auto out = folder.getChildFile ("x-ref.raw");
    juce::ChildProcess wvunpack;
    ASSERT_TRUE (wvunpack.start (juce::StringArray { "wvunpack", "-q", "-y", "--raw", wv.getFullPathName(), "-o", out.getFullPathName() }));
    ASSERT_TRUE (wvunpack.waitForProcessToFinish (20000));
    ASSERT_EQ (wvunpack.getExitCode(), 0u) << wvunpack.readAllProcessOutput();

    juce::MemoryBlock raw;
    ASSERT_TRUE (out.loadFileAsData (raw));
    ASSERT_EQ (raw.getSize(), source.size() * 3);
    const auto* bytes = static_cast<const unsigned char*> (raw.getData());
    for (size_t i = 0; i < source.size(); ++i)
    {
        const auto value = (std::int32_t) ((std::uint32_t) bytes[3 * i] << 8 | (std::uint32_t) bytes[3 * i + 1] << 16
                                           | (std::uint32_t) bytes[3 * i + 2] << 24) >> 8;
        ASSERT_EQ (value, source[i]) << i;
    }
}

// Every way an upload ends reaches the store through its callback, on the
// executor thread, with the upload's id.
TEST_F (UploadTest, EndsAreReportedAndLogged)
{
    LoopbackPeer peer;

    const auto empty = folder.getChildFile ("empty.wav");
    writeAudioFile (empty, { 2, 16, false }, 44100, {});
    const auto notAudio = folder.getChildFile ("notes.wav");
    ASSERT_TRUE (notAudio.replaceWithText ("this is not a wave file"));
    const auto missing = folder.getChildFile ("missing.wav");

    struct Case { const char* name; juce::File file; bool sendsCommands; };
    const std::vector<Case> cases { { "empty", empty, true }, { "notAudio", notAudio, false }, { "missing", missing, false } };

    int transferId = 40;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Finished finished;
        const auto messages = upload (peer, c.file, ++transferId, c.name, finished);
        EXPECT_EQ (finished.calls.load(), 1);
        EXPECT_EQ (finished.id.load(), transferId);
        EXPECT_TRUE (finished.onExecutor.load());
        EXPECT_TRUE (log.contains (" audio file send, id: " + std::to_string (transferId) + ", complete"));

        if (c.sendsCommands)
        {
            // Start, no data, complete: nothing was encoded, so all was saved.
            ASSERT_EQ (messages.size(), 2u);
            EXPECT_EQ (messages[0]->audio_file_cmd().cmd(), 0);
            EXPECT_EQ (messages[1]->audio_file_cmd().cmd(), 1);
            EXPECT_EQ (messages[1]->audio_file_cmd().num_samples(), 0);
            EXPECT_TRUE (log.containsPrefix (" audio file send, id: " + std::to_string (transferId) + ", reduction: 100 percent, dur: "));
        }
        else
        {
            EXPECT_TRUE (messages.empty());
            EXPECT_TRUE (log.containsPrefix (" ERROR, audio file send, id: " + std::to_string (transferId) + ", cannot read: "));
        }
    }
}

TEST_F (UploadTest, ReductionIsLoggedFromTheBytesSent)
{
    const SampleFormat format { 2, 16, false };
    const auto local = folder.getChildFile ("quiet.wav");
    std::vector<std::int32_t> quiet (2 * 20000);
    for (size_t i = 0; i < quiet.size(); ++i)
        quiet[i] = (std::int32_t) (i % 7) - 3;
    writeAudioFile (local, format, 44100, quiet);

    LoopbackPeer peer;
    Finished finished;
    const auto messages = upload (peer, local, 9, "quiet.wav", finished);
    juce::int64 sent = 0;
    for (const auto& m : messages)
        if (m->id() == Id::AUDIO_FILE_DATA)
            sent += (juce::int64) m->audio_file_data().data().size();

    const auto size = local.getSize();
    std::ostringstream expected;
    expected << (double) ((float) (size - sent) / (float) size * 100.0f);
    EXPECT_TRUE (log.containsPrefix (" audio file send, id: 9, reduction: " + expected.str() + " percent, dur: "))
        << expected.str();
}

// While the queue holds more than 100 messages no chunk is read; an exit
// request during that wait ends the upload without a complete command and
// without a late callback into an owner that has deleted it.
TEST_F (UploadTest, ThrottlesAgainstTheQueueAndCancelsCleanly)
{
    const SampleFormat format { 2, 16, false };
    const auto local = folder.getChildFile ("long.wav");
    // Noise at 44.1 kHz: each 4096-frame chunk yields about one block, and
    // the whole stream is far more than the socket buffers hold.
    writeAudioFile (local, format, 44100, makeInterleaved (format, 44100 * 120, 4));

    LoopbackPeer peer;
    peer.pauseReading (true);
    Finished finished;
    auto send = std::make_unique<AudioFileSend> (77, local, "long.wav", &peer.sender(), recordInto (finished, peer));

    // The queue climbs to the threshold and stays there.
    ASSERT_TRUE (waitUntil ([&] { return peer.sender().queueSize() >= AudioFileSend::maxQueuedMessages; }, 30000));
    juce::int64 bytes = -1;
    ASSERT_TRUE (waitUntil ([&] {
        const auto now = send->getBytesSent();
        const bool still = now == bytes;
        bytes = now;
        if (! still)
            juce::Thread::sleep (300);
        return still;
    }, 30000));
    const auto queued = peer.sender().queueSize();
    EXPECT_GE (queued, AudioFileSend::maxQueuedMessages);
    EXPECT_LE (queued, AudioFileSend::maxQueuedMessages + 4);

    send.reset();   // cancel while throttled
    EXPECT_TRUE (log.contains (" audio file send, id: 77, complete"));
    peer.pauseReading (false);
    // The cancelled upload's thread has ended: nothing it queued comes after the marker.
    ASSERT_TRUE (peer.flush (failAfterMs));
    const auto mine = ofTransfer (peer.received(), 77);
    EXPECT_TRUE (std::none_of (mine.begin(), mine.end(), [] (const EnvelopePtr& e) {
        return e->id() == Id::AUDIO_FILE_CMD && e->audio_file_cmd().cmd() == 1;
    })) << "no complete command after a cancel";
    EXPECT_FALSE (log.containsPrefix (" audio file send, id: 77, reduction: "));
    // The store may still hear of it (it checks the id), but at most once.
    EXPECT_LE (finished.calls.load(), 1);
}
