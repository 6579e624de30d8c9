/*
 * Feeds WavPack streams built by encodeBlocks into AudioFileReceive and checks the file that is
 * left, the log lines and the error texts. Bytes go in through push, whole groups of blocks are
 * decoded as they complete, and the output opens with the first decoded group. What becomes of the
 * target is settled when the receiver is destroyed, so the tests give it its own scope and read
 * the target after it. setComplete stands for the server's complete command; without it a download
 * is not kept, whatever was decoded.
 */
#include "AudioFileReceive.h"
#include "TransferTest.h"
#include "TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <tuple>

using namespace rkw;
using namespace rkw::test;

namespace
{
// The folder and log that the tests use come from TransferTest.
class DownloadTest : public TransferTest
{
protected:
    DownloadTest() : TransferTest ("rkw-download-") {}
};

// Hands over everything in one push. The size is cast to int, so the vector must stay below 2 GiB;
// the largest one here is about 16 MiB.
void pushAll (WavPackStreamDecoder& d, const std::vector<char>& bytes)
{
    d.push (bytes.data(), (int) bytes.size());
}

// The seed makes a failing run repeatable with the same library. Each piece is cut down to what is
// left, so 10 bytes with drawn sizes 7 and 5 are pushed as 7 and 3. minPiece must be at least 1
// for each round to move on.
void pushInPieces (WavPackStreamDecoder& d, const std::vector<char>& bytes, std::uint32_t seed, int minPiece, int maxPiece)
{
    std::mt19937 rng (seed);
    std::uniform_int_distribution<int> pieceSize (minPiece, maxPiece);
    size_t pos = 0;
    while (pos < bytes.size())
    {
        const auto n = std::min ((size_t) pieceSize (rng), bytes.size() - pos);
        d.push (bytes.data() + pos, (int) n);
        pos += n;
    }
}

// The result of the load is not looked at: a file that cannot be loaded gives an empty block.
juce::MemoryBlock fileBytes (const juce::File& f)
{
    juce::MemoryBlock b;
    f.loadFileAsData (b);
    return b;
}

// An empty result means that f returned normally. Only std::runtime_error is turned into text;
// other exceptions pass through and fail the test.
std::string throwText (const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return {};
}

// The fields are channels, bits per sample, and whether the samples are float.
const SampleFormat stereo16 { 2, 16, false };
}

// However the messages cut the stream, the decoded file is the same, bit for
// bit, with the same time reference.
TEST_F (DownloadTest, CutPointsDoNotChangeTheFile)
{
    // A feed gets the separate blocks and decides by itself where one push ends and the next
    // begins.
    struct Cut { const char* name; std::function<void (WavPackStreamDecoder&, const std::vector<std::vector<char>>&)> feed; };
    // A WavPack block header has 32 bytes, so with pieces of at most 7 bytes each header is spread
    // over at least five pushes. Pieces of 1000 to 5000 bytes ignore the block borders as well,
    // but carry much more data at a time.
    const std::vector<Cut> cuts {
        { "whole", [] (auto& d, const auto& blocks) { pushAll (d, join (blocks)); } },
        { "perBlock", [] (auto& d, const auto& blocks) { for (const auto& b : blocks) pushAll (d, b); } },
        { "pieces1to7", [] (auto& d, const auto& blocks) { pushInPieces (d, join (blocks), 11, 1, 7); } },
        { "pieces1000to5000", [] (auto& d, const auto& blocks) { pushInPieces (d, join (blocks), 12, 1000, 5000); } },
    };
    // Six channels take several blocks per group, so the cuts also fall between the blocks of one
    // group.
    const std::vector<SampleFormat> formats { { 1, 16, false }, { 2, 24, false }, { 6, 24, false }, { 6, 32, true } };

    for (const auto& format : formats)
    {
        const int frames = 50000;
        const auto source = makeInterleaved (format, frames, 5);
        const auto blocks = encodeBlocks (format, 48000, source);
        // Declared inside the format loop: files are compared between cuts of one format, not
        // between formats.
        juce::MemoryBlock first;

        for (const auto& cut : cuts)
        {
            SCOPED_TRACE (describe (format) + " " + cut.name);
            // The name holds only the cut, so each later format replaces the file that the format
            // before it left there.
            const auto target = folder.getChildFile (juce::String (cut.name) + ".wav");
            {
                // The arguments are the target, the time reference and the announced frame count.
                // The time reference is read back below from the file's bwav metadata.
                AudioFileReceive receive (target, 123456789, frames);
                // This may come before the data, because the flag matters when the receiver ends.
                receive.setComplete();
                cut.feed (receive, blocks);
                EXPECT_EQ (receive.getSamplesWritten(), frames);
            }
            const auto decoded = readAudioFile (target);
            EXPECT_EQ (decoded.numChannels, format.numChannels);
            EXPECT_EQ (decoded.isFloat, format.isFloat);
            EXPECT_EQ (decoded.sampleRate, 48000.0);
            EXPECT_EQ (decoded.metadata.getValue ("bwav time reference", {}), "123456789");
            // Float samples are kept as their 32 bits in integers, so this is an exact comparison
            // for both kinds of sample.
            EXPECT_TRUE (decoded.interleaved == source);

            // The raw bytes include the header, so nothing that varies from run to run may be
            // written there. The first cut's file is the reference for the other three.
            const auto bytes = fileBytes (target);
            if (first.isEmpty())
                first = bytes;
            EXPECT_TRUE (bytes == first);
        }
    }
}

// A group is decoded only once its final block is complete; a six-channel
// stream needs all three of its blocks.
TEST_F (DownloadTest, GroupsDecodeOnlyWhenComplete)
{
    for (const auto& format : { SampleFormat { 2, 16, false }, SampleFormat { 6, 16, false } })
    {
        SCOPED_TRACE (describe (format));
        const auto blocks = encodeBlocks (format, 44100, makeInterleaved (format, 4096, 3));
        // The encoder splits six channels into three blocks, while stereo fits in one.
        const size_t groupBlocks = format.numChannels == 6 ? 3 : 1;
        // The code below indexes up to blocks[groupBlocks - 1], so the test has to stop here if
        // there are fewer.
        ASSERT_GE (blocks.size(), groupBlocks);
        for (size_t i = 0; i < groupBlocks; ++i)
            EXPECT_EQ (isFinalBlock (blocks[i]), i == groupBlocks - 1);

        // Each format gets its own folder, since the check for an empty folder would otherwise
        // find the g.wav of the format before.
        const auto sub = folder.getChildFile (describe (format));
        ASSERT_TRUE (sub.createDirectory());
        AudioFileReceive receive (sub.getChildFile ("g.wav"), 0, 0);
        receive.setComplete();
        const auto lastBlock = blocks[groupBlocks - 1];

        // Everything but the final block's last byte: nothing decoded yet.
        for (size_t i = 0; i + 1 < groupBlocks; ++i)
            pushAll (receive, blocks[i]);
        // The first push ends one byte short of the 32-byte header, the second one byte short of
        // the block. A block of 1000 bytes arrives as 31, 968 and 1.
        receive.push (lastBlock.data(), 31);
        receive.push (lastBlock.data() + 31, (int) lastBlock.size() - 32);
        EXPECT_EQ (receive.getSamplesWritten(), 0);
        // Not even a temporary file may exist yet, as the output is opened only when there is
        // decoded audio to write.
        EXPECT_TRUE (fileNamesIn (sub).isEmpty());

        receive.push (lastBlock.data() + lastBlock.size() - 1, 1);
        // One byte releases the whole group, and that group holds all 4096 encoded frames.
        EXPECT_EQ (receive.getSamplesWritten(), 4096);
    }
}

// A file is kept if the complete command came, at least one frame was decoded, and the announced
// total was either 0 (unknown) or reached. With 1000 announced, 999 frames are deleted as partial
// while 1500 are kept. A completed download of unknown length with no audio is logged as complete,
// yet leaves no file.
TEST_F (DownloadTest, CompletenessRule)
{
    // completed: the server's complete command arrived before the end.
    struct Case { const char* name; juce::int64 total; int framesSent; bool completed; bool keepsFile; const char* line; };
    const std::vector<Case> cases {
        { "unknownLength", 0, 500, true, true, "complete" },
        { "exact", 1000, 1000, true, true, "complete" },
        { "more", 1000, 1500, true, true, "complete" },
        { "oneShort", 1000, 999, true, false, "partial" },
        { "nothingUnknown", 0, 0, true, false, "complete" },
        { "nothingKnown", 1000, 0, true, false, "partial" },
        // Ended by a reset: neither an unknown nor a reached length makes it whole.
        { "cutUnknownLength", 0, 500, false, false, "cut" },
        { "cutAtItsLength", 1000, 1000, false, false, "cut" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto target = folder.getChildFile (juce::String (c.name) + ".wav");
        {
            AudioFileReceive receive (target, 0, c.total);
            if (c.completed)
                receive.setComplete();
            // With 0 frames nothing is pushed at all, so the receiver ends without having opened
            // an output.
            if (c.framesSent > 0)
                pushAll (receive, join (encodeBlocks (stereo16, 48000, makeInterleaved (stereo16, c.framesSent, 1))));
        }
        EXPECT_EQ (target.existsAsFile(), c.keepsFile);
        const auto path = target.getFullPathName().toStdString();
        // Made into a std::string because comparing two const char pointers would compare
        // addresses, not text.
        if (std::string (c.line) == "complete")
        {
            EXPECT_TRUE (log.contains (" audio file receive, complete: " + path));
        }
        else if (std::string (c.line) == "cut")
        {
            // This line gives only the decoded count, even if a total was announced:
            // cutAtItsLength logs 1000 samples, not 1000/1000.
            EXPECT_TRUE (log.contains (" audio file receive, ended before its completion (" + std::to_string (c.framesSent)
                                       + " samples), deleting: " + path));
        }
        else
        {
            // Decoded count first, then the announced total: oneShort logs 999/1000 and
            // nothingKnown 0/1000.
            EXPECT_TRUE (log.contains (" audio file receive, partial upload (" + std::to_string (c.framesSent) + "/"
                                       + std::to_string (c.total) + " samples), deleting: " + path));
        }
        if (c.keepsFile)
        {
            // Frames beyond the announced total are not trimmed: the case with 1500 of 1000 keeps
            // all 1500.
            EXPECT_EQ (readAudioFile (target).frames, c.framesSent);
        }
    }
    // No temporary file is ever left behind.
    auto names = fileNamesIn (folder);
    for (const auto& n : names)
        EXPECT_FALSE (n.startsWith (".")) << n;
}

// The user's existing file survives a download that ends short or fails,
// and is replaced only by a complete one.
TEST_F (DownloadTest, ExistingTargetReplacedOnlyWhenComplete)
{
    const auto target = folder.getChildFile ("mix.wav");
    const auto original = makeInterleaved (stereo16, 300, 77);
    writeAudioFile (target, stereo16, 44100, original);
    // Kept as raw bytes, so that even a rewrite with the same audio but another header would show.
    const auto before = fileBytes (target);

    const auto blocks = encodeBlocks (stereo16, 48000, makeInterleaved (stereo16, 1000, 2));
    const auto stream = join (blocks);

    {
        AudioFileReceive shortOne (target, 0, 1001);   // one frame short
        pushAll (shortOne, stream);
        // The frames count as written although the target is untouched, since the output goes
        // elsewhere until the receiver ends.
        EXPECT_EQ (shortOne.getSamplesWritten(), 1000);
    }
    EXPECT_TRUE (fileBytes (target) == before);

    {
        // Even without an announced length, a stream found malformed is
        // partial: the reset after the error keeps nothing of it.
        AudioFileReceive broken (target, 0, 0);
        // The complete command is given here, so the malformed data alone decides that nothing is
        // kept.
        broken.setComplete();
        // One stereo block is a whole group, so the output is already open and holds audio when
        // the error comes.
        pushAll (broken, blocks[0]);
        EXPECT_GT (broken.getSamplesWritten(), 0);
        // The text is exactly 32 bytes, one full block header, and does not start with the wvpk
        // tag.
        EXPECT_EQ (throwText ([&] { broken.push ("garbage-garbage-garbage-garbage!", 32); }),
                   WavPackStreamDecoder::invalidStreamText);
    }
    EXPECT_TRUE (fileBytes (target) == before);

    {
        AudioFileReceive complete (target, 42, 1000);
        complete.setComplete();
        pushAll (complete, stream);
    }
    const auto decoded = readAudioFile (target);
    // The old file had 300 frames, so 1000 can only come from the download.
    EXPECT_EQ (decoded.frames, 1000);
    EXPECT_EQ (decoded.metadata.getValue ("bwav time reference", {}), "42");
    // The two failed attempts and the good one leave no temporary file next to the target.
    EXPECT_EQ (fileNamesIn (folder), juce::StringArray ("mix.wav"));
}

// Each case must raise invalidStreamText on its first push and again on a later push of valid
// data. A broken stream stays broken, because the decoder does not search for the next good block.
TEST_F (DownloadTest, InvalidStreamsRaiseTheError)
{
    // Builds the start of a block: the tag, then the size in little-endian order at bytes 4 to 7,
    // then zeros. WavPack counts this size without the first 8 bytes of the block. For example,
    // 1001 is 0x3E9 and is stored as E9 03 00 00.
    auto header = [] (std::uint32_t size) {
        std::vector<char> h (40, 0);
        std::memcpy (h.data(), "wvpk", 4);
        for (int i = 0; i < 4; ++i)
            h[(size_t) (4 + i)] = (char) ((size >> (8 * i)) & 0xff);
        return h;
    };
    std::vector<char> random (4096);
    std::mt19937 rng (9);
    for (auto& b : random)
        b = (char) rng();
    // The first byte is forced away from 'w', so the tag is sure to be missing from the start.
    random[0] = 'x';

    const auto valid = join (encodeBlocks (stereo16, 48000, makeInterleaved (stereo16, 5000, 4)));
    auto validThenJunk = valid;
    validThenJunk.insert (validThenJunk.end(), random.begin(), random.end());

    // Two blocks that are each valid in size but together exceed any group
    // we accept, and never close it.
    auto groupTooLarge = header (16u * 1024 * 1024 - 2);
    // The size field plus 8 gives the full block, 16777214 + 8 = 16777222 bytes. Filling up to
    // exactly that length makes the second header start where the first block ends.
    groupTooLarge.resize (16u * 1024 * 1024 + 6);
    const auto second = header (16u * 1024 * 1024 - 2);
    // Only the second block's header is sent. The size it promises is enough for the refusal, as
    // the two blocks would need 33554444 bytes. The zero flags mean that neither block is marked
    // as final.
    groupTooLarge.insert (groupTooLarge.end(), second.begin(), second.end());

    struct Case { const char* name; std::vector<char> bytes; };
    // Sizes are refused from the header alone. 1001 is odd; 22 + 8 = 30 bytes is less than the
    // 32-byte header; 16 MiB is just above the 16777214 that is accepted further down; 0xFFFFFFF0
    // would read as -16 in a signed integer. In junkAfterValid the good groups and the junk come
    // in the same push, and the push still throws.
    const std::vector<Case> cases {
        { "groupTooLarge", groupTooLarge },
        { "randomBytes", random },
        { "oddSize", header (1001) },
        { "tooSmall", header (22) },
        { "sixteenMiB", header (16u * 1024 * 1024) },
        { "huge", header (0xFFFFFFF0u) },
        { "junkAfterValid", validThenJunk },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto target = folder.getChildFile (juce::String (c.name) + ".wav");
        {
            AudioFileReceive receive (target, 0, 0);
            receive.setComplete();
            EXPECT_EQ (throwText ([&] { pushAll (receive, c.bytes); }), WavPackStreamDecoder::invalidStreamText);
            // Later data does not revive a broken stream.
            EXPECT_EQ (throwText ([&] { pushAll (receive, valid); }), WavPackStreamDecoder::invalidStreamText);
        }
    }

    // A valid header that promises a block just under the limit is buffered,
    // never decoded from half-filled memory.
    AudioFileReceive receive (folder.getChildFile ("waiting.wav"), 0, 0);
    receive.setComplete();
    auto big = header (16u * 1024 * 1024 - 2);
    // Only 40 of the promised 16777222 bytes are there, so the decoder has to wait without an
    // error and without any output.
    EXPECT_NO_THROW (pushAll (receive, big));
    EXPECT_EQ (receive.getSamplesWritten(), 0);
}

// A stream at a rate beyond what a file header holds (rate times frame size
// overflowing its 32 bits) fails to open a writer; the target keeps what it had.
TEST_F (DownloadTest, RatesBeyondTheFileHeaderAreRefused)
{
    // 768000 x 3200 gives 2,457,600,000 bytes per second, above the signed 32-bit maximum of
    // 2,147,483,647.
    const SampleFormat wide { 800, 32, false };   // 768 kHz x 3200 bytes per frame: beyond 32 bits
    struct Case { int rate; SampleFormat format; bool written; };
    // Stereo 16-bit has 4 bytes per frame, so 1000000 Hz makes only 4,000,000 bytes per second.
    // That case depends on the rate itself, and the 800-channel case on the product.
    for (const Case c : { Case { 768000, stereo16, true }, Case { 1000000, stereo16, false }, Case { 768000, wide, false } })
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.format.numChannels) + " channels");
        const auto target = folder.getChildFile ("rate.wav");
        // Written again for each case, because the first one replaces the text with audio.
        target.replaceWithText ("before");
        const auto stream = join (encodeBlocks (c.format, c.rate, makeInterleaved (c.format, 64, 5)));
        {
            AudioFileReceive receive (target, 0, 0);
            receive.setComplete();
            EXPECT_EQ (throwText ([&] { pushAll (receive, stream); }).empty(), c.written);
        }
        // The target must still hold the text after a refusal, and must no longer hold it after a
        // successful download.
        EXPECT_EQ (target.loadFileAsString() == "before", ! c.written);
    }
}

// A group whose format disagrees with the first is logged and skipped; the
// file keeps the first format.
TEST_F (DownloadTest, LaterGroupOfAnotherFormatIsSkipped)
{
    const auto target = folder.getChildFile ("mixed.wav");
    const auto first = makeInterleaved (stereo16, 3000, 1);
    // Each entry differs from the first group in channels, in sample width or in being float. The
    // push at 44100 Hz after the loop covers the rate.
    const std::vector<SampleFormat> others { { 6, 16, false }, { 1, 16, false }, { 2, 24, false }, { 2, 32, true } };
    {
        AudioFileReceive receive (target, 0, 0);
        receive.setComplete();
        pushAll (receive, join (encodeBlocks (stereo16, 48000, first)));
        // A skipped group does not throw, so the stream goes on and each following group is
        // compared with the first format again.
        for (const auto& other : others)
            pushAll (receive, join (encodeBlocks (other, 48000, makeInterleaved (other, 8000, 2))));
        pushAll (receive, join (encodeBlocks (stereo16, 44100, makeInterleaved (stereo16, 8000, 2))));
        // None of the five later streams of 8000 frames may add to the count.
        EXPECT_EQ (receive.getSamplesWritten(), 3000);
    }
    EXPECT_TRUE (log.containsPrefix (" audio file receive, error, block group format changed, skipped: 6 channels"));
    const auto decoded = readAudioFile (target);
    EXPECT_EQ (decoded.numChannels, 2);
    EXPECT_TRUE (decoded.interleaved == first);
}

// The format is looked up by extension, without regard to case, when the first group is decoded.
// An extension with no format therefore raises its error from push and not from the constructor.
TEST_F (DownloadTest, TargetExtensionChoosesTheFormat)
{
    const auto stream = join (encodeBlocks (stereo16, 48000, makeInterleaved (stereo16, 2000, 8)));
    struct Case { const char* file; const char* formatName; const char* error; };
    const std::vector<Case> cases {
        { "a.wav", "WAV file", nullptr },
        { "a.WAV", "WAV file", nullptr },
        { "b.aif", "AIFF file", nullptr },
        { "c.aiff", "AIFF file", nullptr },
        { "d.mp3", nullptr, "WavPackStreamDecoder: no JUCE format found for extension '.mp3'" },
        { "e.wma", nullptr, "WavPackStreamDecoder: no JUCE format found for extension '.wma'" },
        { "noextension", nullptr, "WavPackStreamDecoder: no JUCE format found for extension ''" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto target = folder.getChildFile (c.file);
        {
            AudioFileReceive receive (target, 99, 0);
            receive.setComplete();
            const auto error = throwText ([&] { pushAll (receive, stream); });
            // A null error stands for success and is turned into an empty text here, since a
            // std::string cannot be compared with a null pointer.
            EXPECT_EQ (error, c.error == nullptr ? "" : c.error);
            if (c.error != nullptr)    // the next group tries again and fails again
            {
                EXPECT_EQ (throwText ([&] { pushAll (receive, stream); }), c.error);
            }
        }
        EXPECT_EQ (target.existsAsFile(), c.formatName != nullptr);
        if (c.formatName != nullptr)
        {
            const auto decoded = readAudioFile (target);
            EXPECT_EQ (decoded.formatName, c.formatName);
            EXPECT_EQ (decoded.frames, 2000);
        }
    }
}

// The folder "missing" is never created. Constructing the receiver still works; the error comes
// with the first decoded group and names the final target path.
TEST_F (DownloadTest, UnwritableFolderRaisesTheCreateError)
{
    const auto target = folder.getChildFile ("missing").getChildFile ("x.wav");
    AudioFileReceive receive (target, 0, 0);
    receive.setComplete();
    EXPECT_EQ (throwText ([&] { pushAll (receive, join (encodeBlocks (stereo16, 48000, makeInterleaved (stereo16, 100, 1)))); }),
               "WavPackStreamDecoder: cannot create output file: " + target.getFullPathName().toStdString());
}

// 32-bit audio is never handed to a writer that reads it another way: 32-bit
// WAV (float in JUCE) gets integers converted to full-scale floats; AIFF,
// which has no 32-bit samples in JUCE, gets the top 24 bits of integers and
// rounded floats rather than a failed download.
TEST_F (DownloadTest, ThirtyTwoBitStreams)
{
    const SampleFormat int32 { 2, 32, false };
    const SampleFormat float32 { 2, 32, true };
    const auto ints = makeInterleaved (int32, 3000, 21);
    const auto floats = makeInterleaved (float32, 3000, 22);

    const auto intWav = folder.getChildFile ("i.wav");
    const auto intAif = folder.getChildFile ("i.aif");
    const auto floatAif = folder.getChildFile ("f.aif");
    // The announced 3000 frames match what is sent, so each of the three files is kept.
    for (const auto& [target, format, source] : { std::tuple { intWav, int32, ints }, std::tuple { intAif, int32, ints },
                                                  std::tuple { floatAif, float32, floats } })
    {
        AudioFileReceive receive (target, 0, 3000);
        receive.setComplete();
        pushAll (receive, join (encodeBlocks (format, 48000, source)));
    }

    // The reader returns float samples as raw bits in an integer; copying the bytes gives the
    // value back without a numeric conversion.
    auto asFloat = [] (std::int32_t bits) { float f; std::memcpy (&f, &bits, sizeof (f)); return (double) f; };

    const auto fromWav = readAudioFile (intWav);
    ASSERT_TRUE (fromWav.isFloat);
    ASSERT_EQ (fromWav.interleaved.size(), ints.size());
    double worst = 0;
    for (size_t i = 0; i < ints.size(); ++i)
        worst = std::max (worst, std::abs (asFloat (fromWav.interleaved[i]) - (double) ints[i] / 2147483648.0));
    // A float has 24 significant bits, so values just below 1 are rounded by up to 2^-25, about
    // 3.0e-8. The limit leaves about three times that.
    EXPECT_LT (worst, 1.0e-7);

    const auto fromIntAif = readAudioFile (intAif);
    EXPECT_EQ (fromIntAif.bitsPerSample, 24);
    ASSERT_EQ (fromIntAif.interleaved.size(), ints.size());
    // The low 8 bits are cut off, not rounded: 255 becomes 0, 256 becomes 1 and -1 stays -1.
    for (size_t i = 0; i < ints.size(); ++i)
        ASSERT_EQ (fromIntAif.interleaved[i], ints[i] >> 8) << i;

    const auto fromFloatAif = readAudioFile (floatAif);
    EXPECT_EQ (fromFloatAif.bitsPerSample, 24);
    ASSERT_EQ (fromFloatAif.interleaved.size(), floats.size());
    worst = 0;
    for (size_t i = 0; i < floats.size(); ++i)
        worst = std::max (worst, std::abs ((double) fromFloatAif.interleaved[i] / 8388608.0 - asFloat (floats[i])));
    // A 24-bit step is 1/8388608. Two steps leave room for rounding and for full scale, where 1.0
    // has to become 8388607.
    EXPECT_LT (worst, 2.0 / 8388608.0);
}

// Samples are stored in whole bytes: 12 and 20-bit audio take 2 and 3 bytes,
// and come back exactly, in the next whole-byte container.
TEST_F (DownloadTest, OddBitDepthsUseWholeBytes)
{
    // The bits that go in, the bytes per sample in the WavPack block, and the bit depth of the WAV
    // file: 20 bits take 3 bytes and come back as 24.
    struct Case { int bits; int storedBytes; int fileBits; };
    const std::vector<Case> cases { { 8, 1, 8 }, { 12, 2, 16 }, { 20, 3, 24 }, { 24, 3, 24 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bits);
        const SampleFormat format { 2, c.bits, false };
        const auto source = makeInterleaved (format, 5000, 6);
        auto containerAligned = source;
        // The encoder gets samples moved to the top of their container. For 12 bits in 16 the
        // factor is 16, so 2047 becomes 32752; for 8 and 24 bits it is 1. Multiplying also works
        // for negative samples, where a left shift was undefined before C++20.
        for (auto& v : containerAligned)
            v *= 1 << (c.fileBits - c.bits);
        const auto blocks = encodeBlocks (format, 48000, containerAligned);
        ASSERT_FALSE (blocks.empty());
        // Byte 24 is the lowest byte of the header's flags, and its two low bits hold the bytes
        // per sample minus one: 12-bit audio has 1 there, so 2 bytes.
        EXPECT_EQ ((blocks[0][24] & 3) + 1, c.storedBytes);

        const auto target = folder.getChildFile ("bits" + juce::String (c.bits) + ".wav");
        {
            AudioFileReceive receive (target, 0, 5000);
            receive.setComplete();
            pushAll (receive, join (blocks));
        }
        const auto decoded = readAudioFile (target);
        EXPECT_EQ (decoded.bitsPerSample, c.fileBits);
        ASSERT_EQ (decoded.interleaved.size(), source.size());
        // Gathered in one flag, so that a wrong decode gives one failure and not up to 10000.
        bool exact = true;
        for (size_t i = 0; i < source.size(); ++i)
            exact = exact && decoded.interleaved[i] == containerAligned[i];
        EXPECT_TRUE (exact);
    }
}
