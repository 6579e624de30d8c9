/*
 * Turns pushed bytes into an audio file, one block group at a time. push buffers the bytes and
 * looks for the end of a group, decodeBlocks unpacks that group in a WavPack context of its own,
 * and writeInterleaved hands the samples to the writer. The first group that opens fixes the
 * format and creates the output. A malformed block header fails the stream with an exception,
 * while a group the library cannot open, or one in another format, is logged and skipped.
 * finishOutput closes the writer and settles what becomes of the temporary file.
 */
#include "WavPackStreamDecoder.h"

#include <wavpack/wavpack.h>

#include <cstring>
#include <stdexcept>

namespace rkw
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (" " + text);
}

// Builds the value byte by byte, so neither alignment nor the host's byte order matters. The
// unsigned bytes keep values from 0x80 up from being sign-extended.
std::uint32_t readLE32 (const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*> (p);
    return (std::uint32_t) b[0] | ((std::uint32_t) b[1] << 8) | ((std::uint32_t) b[2] << 16) | ((std::uint32_t) b[3] << 24);
}

std::uint32_t readLE16 (const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*> (p);
    return (std::uint32_t) b[0] | ((std::uint32_t) b[1] << 8);
}

// Closes a WavPack context on every path out of a group's decoding.
struct ContextCloser
{
    void operator() (WavpackContext* c) const { WavpackCloseFile (c); }
};
using ContextPtr = std::unique_ptr<WavpackContext, ContextCloser>;
}

const char* const WavPackStreamDecoder::invalidStreamText =
    "WavPackStreamDecoder: invalid block magic \xe2\x80\x94 not a WavPack stream";

// No file is touched here: the output needs the stream's format, which is known only once a group
// has been opened.
WavPackStreamDecoder::WavPackStreamDecoder (const juce::File& targetFile, juce::int64 timeRef, juce::int64 total)
    : target (targetFile), timeReference (timeRef), totalSamples (total)
{
    // Only the two formats downloads are written in; no platform format may
    // claim their extensions.
    formatManager.registerFormat (new juce::WavAudioFormat(), true);
    formatManager.registerFormat (new juce::AiffAudioFormat(), false);
}

WavPackStreamDecoder::~WavPackStreamDecoder()
{
    // A decoder nobody finished keeps nothing: the target stays as it was.
    finishOutput (false);
}

// Capacity starts at 64 KiB and doubles, so many small messages cause few copies. With 60000 bytes
// held, 10000 more need 70000, and the capacity becomes 131072.
void WavPackStreamDecoder::appendPending (const char* data, int numBytes)
{
    const auto needed = pendingSize + numBytes;
    if (needed > pendingCapacity)
    {
        auto newCapacity = juce::jmax ((juce::int64) 65536, pendingCapacity);
        while (newCapacity < needed)
            newCapacity *= 2;

        juce::HeapBlock<char> grown ((size_t) newCapacity);
        if (grown == nullptr)
            throw std::bad_alloc();
        if (pendingSize > 0)
            std::memcpy (grown.get(), pendingBytes.get(), (size_t) pendingSize);
        // The old block is now in grown and is freed at the end of this scope.
        pendingBytes.swapWith (grown);
        pendingCapacity = newCapacity;
    }

    std::memcpy (pendingBytes.get() + pendingSize, data, (size_t) numBytes);
    pendingSize = needed;
}

// Moves or frees the buffer, so pointers taken into it before the call must not be used
// afterwards.
void WavPackStreamDecoder::dropPendingFront (juce::int64 count)
{
    const auto remaining = pendingSize - count;
    if (remaining <= 0)
    {
        pendingBytes.free();
        pendingSize = 0;
        pendingCapacity = 0;
        return;
    }
    // Source and destination can overlap, hence memmove.
    std::memmove (pendingBytes.get(), pendingBytes.get() + count, (size_t) remaining);
    pendingSize = remaining;
}

void WavPackStreamDecoder::failStream()
{
    // Set before the throw, so that hasFailed is already true for whoever catches the exception.
    streamFailed = true;
    throw std::runtime_error (invalidStreamText);
}

// Each pass of the outer loop handles one group, and the inner loop steps from block header to
// block header until it meets the final block. An unfinished group stays buffered, and the next
// call walks it again from its first block.
void WavPackStreamDecoder::push (const void* data, int numBytes)
{
    if (data == nullptr || numBytes <= 0)
        return;

    appendPending (static_cast<const char*> (data), numBytes);

    while (pendingSize >= headerBytes)
    {
        // Taken anew for each group, because dropPendingFront moves or frees the bytes.
        const char* base = pendingBytes.get();
        juce::int64 offset = 0;
        bool groupComplete = false;

        for (;;)
        {
            const char* block = base + offset;
            if (std::memcmp (block, "wvpk", 4) != 0)
                failStream();

            const auto blockSize = readLE32 (block + 4);
            if ((blockSize & 1) != 0 || blockSize < minBlockSize || blockSize >= maxBlockSize)
            {
                log ("audio file receive, error, invalid block size: " + juce::String ((juce::int64) blockSize));
                failStream();
            }

            // The size field leaves out the first 8 bytes of the block: the smallest allowed
            // value, 24, means 32 bytes in all, which is just the header.
            const auto blockEnd = offset + (juce::int64) blockSize + 8;
            // Checked before waiting for the block's data, so an oversized group is refused from a
            // header alone.
            if (blockEnd > maxGroupBytes)
            {
                log ("audio file receive, error, block group too large: " + juce::String (blockEnd));
                failStream();
            }

            if (pendingSize < blockEnd)
                break;

            offset = blockEnd;

            // The flags start at byte 24, and the final-block bit lies in their low 16 bits.
            if ((readLE16 (block + 24) & FINAL_BLOCK) != 0)
            {
                groupComplete = true;
                break;
            }

            // The next header has not fully arrived, so its fields cannot be read yet.
            if (pendingSize - offset < headerBytes)
                break;
        }

        if (! groupComplete)
            return;

        // base points into the pending buffer, so the group has to be decoded before its bytes are
        // dropped.
        decodeBlocks (base, offset);
        dropPendingFront (offset);
    }
}

// Handles one complete group. size fits the library's 32-bit parameter because push limits a group
// to maxGroupBytes.
void WavPackStreamDecoder::decodeBlocks (const char* bytes, juce::int64 size)
{
    char error[128] = {};
    ContextPtr context (WavpackOpenRawDecoder (const_cast<char*> (bytes), (int32_t) size, nullptr, 0, 0,
                                               error, OPEN_NORMALIZE, 0));
    if (context == nullptr)
    {
        log ("audio file receive, error, WavpackOpenRawDecoder failed: " + juce::String (error));
        return;
    }

    auto* wpc = context.get();
    const int groupRate = (int) WavpackGetSampleRate (wpc);
    const int groupChannels = WavpackGetNumChannels (wpc);
    const int groupBits = WavpackGetBitsPerSample (wpc);
    const bool groupFloat = (WavpackGetMode (wpc) & MODE_FLOAT) != 0;

    if (writer == nullptr)
    {
        sampleRate = groupRate;
        numChannels = groupChannels;
        bitsPerSample = groupBits;
        isFloat = groupFloat;
        openOutput();
    }
    else if (groupRate != sampleRate || groupChannels != numChannels || groupBits != bitsPerSample || groupFloat != isFloat)
    {
        // The file's format is fixed by its first group; a group that
        // disagrees cannot be written into it.
        log ("audio file receive, error, block group format changed, skipped: " + juce::String (groupChannels)
             + " channels, " + juce::String (groupRate) + " Hz, " + juce::String (groupBits) + " bits"
             + (groupFloat ? ", float" : ""));
        return;
    }

    const auto frames = WavpackGetNumSamplesInFrame (wpc);
    if (frames == 0 || frames == 0xFFFFFFFFu)
        return;

    // Multiplied in 64 bits, before anything is allocated. For stereo the limit comes to 8388608
    // frames.
    if ((juce::int64) frames * numChannels > maxGroupValues)
    {
        log ("audio file receive, error, block group too long, skipped: " + juce::String ((juce::int64) frames) + " frames");
        return;
    }

    unpacked.resize ((size_t) frames * (size_t) numChannels);
    const auto n = WavpackUnpackSamples (wpc, unpacked.data(), frames);
    // The samples are in unpacked now, so the library's memory can go before the writing starts.
    context.reset();

    if (n == 0)
        return;

    // n can be smaller than frames; only what was really unpacked is written.
    writeInterleaved ((int) n);
    samplesWritten += n;
}

// Regroups the samples by channel: for stereo, L0 R0 L1 R1 becomes L0 L1 R0 R1, with each
// channel's run starting at ch * count.
void WavPackStreamDecoder::writeInterleaved (int n)
{
    const auto channels = (size_t) numChannels;
    const auto count = (size_t) n;

    if (isFloat || writer->isFloatingPoint())
    {
        // Float streams carry the float bits (normalised to full scale 1.0).
        // Integer streams reach a float writer (32-bit WAV) only through an
        // explicit conversion, never by handing it integers to reinterpret.
        planarFloats.resize (channels * count);
        floatChannels.resize (channels + 1);
        const float intScale = 1.0f / 2147483648.0f;
        // Integers are first shifted to full 32-bit scale: a 16-bit 16384 shifted by 16 is
        // 1073741824, which scales to 0.5.
        const int shift = 32 - containerBits();

        for (size_t ch = 0; ch < channels; ++ch)
        {
            float* dest = planarFloats.data() + ch * count;
            floatChannels[ch] = dest;
            for (size_t i = 0; i < count; ++i)
            {
                const auto raw = unpacked[i * channels + ch];
                if (isFloat)
                    std::memcpy (dest + i, &raw, sizeof (float));
                else
                    dest[i] = (float) (std::int32_t) ((std::uint32_t) raw << shift) * intScale;
            }
        }
        floatChannels[channels] = nullptr;
        writer->writeFromFloatArrays (floatChannels.data(), numChannels, n);
        return;
    }

    // The writer wants left-justified 32-bit values; the library hands out
    // samples right-justified in their whole-byte container.
    const int shift = 32 - containerBits();
    planarInts.resize (channels * count);
    // One slot more than there are channels, for the null that ends the pointer list JUCE's writer
    // walks.
    intChannels.resize (channels + 1);
    for (size_t ch = 0; ch < channels; ++ch)
    {
        std::int32_t* dest = planarInts.data() + ch * count;
        intChannels[ch] = dest;
        // Shifting as unsigned keeps negative samples well defined: a 16-bit -1 becomes
        // 0xFFFF0000, or -65536.
        for (size_t i = 0; i < count; ++i)
            dest[i] = (std::int32_t) ((std::uint32_t) unpacked[i * channels + ch] << shift);
    }
    intChannels[channels] = nullptr;
    writer->write (intChannels.data(), n);
}

// 20 bits give 24 and 12 give 16. The limits keep the shifts in writeInterleaved between 0 and 24.
int WavPackStreamDecoder::containerBits() const
{
    return juce::jlimit (8, 32, ((bitsPerSample + 7) / 8) * 8);
}

// Works on locals and fills tempFile and writer only at the end, so a failure leaves no writer
// behind and the local temporary file is deleted.
void WavPackStreamDecoder::openOutput()
{
    const auto extensionWithDot = target.getFileExtension();
    const auto extension = extensionWithDot.trimCharactersAtStart (".");

    auto* format = formatManager.findFormatForFileExtension (extension);
    if (format == nullptr)
        throw std::runtime_error (("WavPackStreamDecoder: no JUCE format found for extension '" + extensionWithDot + "'").toStdString());

    writer.reset();
    tempFile.reset();

    // The user's file is replaced only once the download is known complete.
    auto temp = std::make_unique<juce::TemporaryFile> (target, temporaryFileFor (target));
    auto stream = std::make_unique<juce::FileOutputStream> (temp->getFile(), 32768);
    if (! stream->openedOk())
        throw std::runtime_error (("WavPackStreamDecoder: cannot create output file: " + target.getFullPathName()).toStdString());
    // JUCE opens an existing file at its end, so old content has to be cut off explicitly.
    stream->setPosition (0);
    stream->truncate();

    juce::StringPairArray metadata (true);
    metadata.set (juce::WavAudioFormat::bwavTimeReference, juce::String (timeReference));

    // Sample containers are whole bytes; a 20-bit stream goes into 24 bits.
    // A format without 32-bit samples (AIFF here) gets its deepest one, so a
    // 32-bit download still arrives, rounded, rather than not at all.
    int writerBits = containerBits();
    const auto depths = format->getPossibleBitDepths();
    if (! depths.contains (writerBits))
    {
        // With depths of 8, 16 and 24, a 32-bit stream gets 24. writeInterleaved still shifts by
        // containerBits, since the writer takes left-justified values whatever its own depth.
        int deepest = 0;
        for (auto d : depths)
            if (d < writerBits)
                deepest = juce::jmax (deepest, d);
        if (deepest > 0)
        {
            log ("audio file receive, " + juce::String (bitsPerSample) + " bits written as " + juce::String (deepest)
                 + ": " + target.getFullPathName());
            writerBits = deepest;
        }
    }

    std::unique_ptr<juce::AudioFormatWriter> created;
    const auto bytesPerSecond = (juce::int64) sampleRate * numChannels * (containerBits() / 8);
    if (sampleRate > 0 && sampleRate <= maxSampleRate && numChannels > 0 && bitsPerSample > 0 && bitsPerSample <= 32
        && bytesPerSecond <= maxBytesPerSecond)
        created.reset (format->createWriterFor (stream.get(), (double) sampleRate, (unsigned int) numChannels,
                                                writerBits, metadata, 0));
    if (created == nullptr)
    {
        // Still ours, as no writer took it over; closed here before the temporary file is deleted.
        stream.reset();
        throw std::runtime_error (("WavPackStreamDecoder: failed to create audio writer for '" + extensionWithDot + "'").toStdString());
    }

    stream.release();   // the writer owns it now
    tempFile = std::move (temp);
    writer = std::move (created);
}

juce::File WavPackStreamDecoder::temporaryFileFor (const juce::File& target)
{
    const auto extension = target.getFileExtension();
    auto stem = target.getFileNameWithoutExtension();
    for (int attempt = 0;; ++attempt)
    {
        const auto suffix = "_temp" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt() & 0x7fffffff)
                                          .paddedLeft ('0', 8)
                          + extension;
        // The 1 is for the leading dot. With ".wav" the suffix takes 17 bytes, which leaves 237
        // for the stem.
        const auto room = (size_t) maxFileNameBytes - 1 - suffix.getNumBytesAsUTF8();
        while (stem.isNotEmpty() && stem.getNumBytesAsUTF8() > room)
            stem = stem.dropLastCharacters (1);
        const auto candidate = target.getSiblingFile ("." + stem + suffix);
        // From attempt 100 on, the candidate is returned even if it exists, so the loop ends.
        if (! candidate.exists() || attempt >= 100)
            return candidate;
    }
}

// Takes keep as given, without looking at hasFailed or the sample counts; that decision is the
// caller's. A second call finds no temporary file and returns false, so the destructor does not
// disturb a target already replaced.
bool WavPackStreamDecoder::finishOutput (bool keep)
{
    const bool hadOutput = writer != nullptr;
    // Destroying the writer completes the header and closes the file, which has to happen before
    // the file is moved.
    writer.reset();

    if (tempFile == nullptr)
        return false;

    bool kept = false;
    if (keep && hadOutput)
    {
        kept = tempFile->overwriteTargetFileWithTemporary();
        if (! kept)
            log ("ERROR, audio file receive, cannot replace: " + target.getFullPathName());
    }
    // Deletes the temporary file when it was not moved into place.
    tempFile.reset();
    return kept;
}
}
