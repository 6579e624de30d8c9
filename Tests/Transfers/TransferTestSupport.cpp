/*
 * Makes deterministic test audio, writes it to WAV or AIFF through JUCE, reads files back and
 * encodes samples to WavPack blocks in memory. Between these functions samples travel as
 * interleaved 32-bit values, so a generated vector can be compared directly with a decoded one.
 * JUCE wants one left-justified array per channel, so the writer shifts integers up and the reader
 * shifts them down by the same amount, while float bits pass unshifted. Setup failures throw
 * std::runtime_error instead of returning bad data.
 */
#include "TransferTestSupport.h"

#include "WavPackEncoder.h"

#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>

namespace rkw::test
{
// Builds a short label such as "2ch_24int" for { 2, 24, false }; it has no spaces or separators,
// so it also works inside a file name.
std::string describe (const SampleFormat& f)
{
    return std::to_string (f.numChannels) + "ch_" + std::to_string (f.bitsPerSample) + (f.isFloat ? "float" : "int");
}

std::vector<std::int32_t> makeInterleaved (const SampleFormat& format, int frames, std::uint32_t seed)
{
    std::mt19937 rng (seed);
    std::vector<std::int32_t> out ((size_t) frames * (size_t) format.numChannels);
    // Computed in 64 bits because 1 << 31 would overflow an int at 32 bits. For 16 bits this gives
    // 32767, and minInt becomes -32768.
    const auto maxInt = (std::int64_t (1) << (format.bitsPerSample - 1)) - 1;
    const auto minInt = -maxInt - 1;

    for (size_t i = 0; i < out.size(); ++i)
    {
        const auto frame = i / (size_t) format.numChannels;
        const auto channel = i % (size_t) format.numChannels;
        // A tone per channel plus noise, with the extremes placed explicitly.
        const double tone = std::sin ((double) frame * 0.01 * (double) (channel + 1));
        // One value is drawn per sample, in interleaved order, so the seed, frame count and
        // channel count together fix the whole signal.
        const double noise = std::uniform_real_distribution<double> (-0.3, 0.3) (rng);
        double v = juce::jlimit (-1.0, 1.0, tone * 0.7 + noise);
        // Full scale is forced at frames 7 and 8 in each channel, so audio shorter than nine
        // frames lacks one or both peaks.
        if (frame == 7) v = 1.0;
        if (frame == 8) v = -1.0;

        if (format.isFloat)
        {
            const float f = (float) v;
            // Copies the bit pattern, not the value: 1.0f is stored as 0x3F800000, where a cast
            // would store 1.
            std::memcpy (&out[i], &f, sizeof (f));
        }
        else
        {
            auto s = (std::int64_t) std::llround (v * (double) maxInt);
            // Scaling -1.0 by maxInt only reaches -32767 at 16 bits, so the true minimum, -32768,
            // has to be set by hand.
            if (frame == 8) s = minInt;
            out[i] = (std::int32_t) juce::jlimit (minInt, maxInt, s);
        }
    }
    return out;
}

void writeAudioFile (const juce::File& file, const SampleFormat& format, double sampleRate,
                     const std::vector<std::int32_t>& interleaved, const juce::StringPairArray& metadata)
{
    // FileOutputStream appends to an existing file, so an old one must go first.
    file.deleteFile();
    std::unique_ptr<juce::AudioFormat> audioFormat;
    if (file.hasFileExtension ("aif;aiff"))
        audioFormat = std::make_unique<juce::AiffAudioFormat>();
    else
        audioFormat = std::make_unique<juce::WavAudioFormat>();

    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        throw std::runtime_error ("cannot create test file");
    std::unique_ptr<juce::AudioFormatWriter> writer (audioFormat->createWriterFor (
        stream.get(), sampleRate, (unsigned int) format.numChannels, format.bitsPerSample, metadata, 0));
    if (writer == nullptr)
        throw std::runtime_error ("cannot create test writer");
    // The writer owns the stream only once it has been created, so ownership is given up after the
    // null check; before that, a throw still frees the stream.
    stream.release();

    const auto channels = (size_t) format.numChannels;
    const auto frames = interleaved.size() / channels;
    std::vector<std::int32_t> planar (interleaved.size());
    // The extra null entry ends the channel list, which is how JUCE's writer finds the number of
    // channels.
    std::vector<const int*> pointers (channels + 1, nullptr);
    // A 16-bit sample of -3 becomes 0xFFFD0000. The shift below is done unsigned so that negative
    // samples keep their bits.
    const int shift = format.isFloat ? 0 : 32 - format.bitsPerSample;
    for (size_t ch = 0; ch < channels; ++ch)
    {
        pointers[ch] = planar.data() + ch * frames;
        for (size_t i = 0; i < frames; ++i)
            planar[ch * frames + i] = (std::int32_t) ((std::uint32_t) interleaved[i * channels + ch] << shift);
    }
    // Float writers take the float bits through the int interface unchanged.
    if (frames > 0)
        writer->write (pointers.data(), (int) frames);
}

DecodedAudio readAudioFile (const juce::File& file)
{
    juce::AudioFormatManager manager;
    manager.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (file));
    if (reader == nullptr)
        throw std::runtime_error ("cannot read " + file.getFullPathName().toStdString());

    DecodedAudio d;
    d.formatName = reader->getFormatName();
    d.numChannels = (int) reader->numChannels;
    d.bitsPerSample = (int) reader->bitsPerSample;
    d.isFloat = reader->usesFloatingPointData;
    d.sampleRate = reader->sampleRate;
    d.frames = reader->lengthInSamples;
    d.metadata = reader->metadataValues;

    const auto channels = (size_t) d.numChannels;
    const auto frames = (size_t) d.frames;
    std::vector<std::int32_t> planar (channels * frames);
    std::vector<int*> pointers (channels);
    for (size_t ch = 0; ch < channels; ++ch)
        pointers[ch] = planar.data() + ch * frames;
    reader->readSamples (pointers.data(), d.numChannels, 0, 0, (int) frames);

    // The signed right shift brings the sign back: 0xFFFD0000 >> 16 is -3 again.
    const int shift = d.isFloat ? 0 : 32 - d.bitsPerSample;
    d.interleaved.resize (channels * frames);
    for (size_t ch = 0; ch < channels; ++ch)
        for (size_t i = 0; i < frames; ++i)
            d.interleaved[i * channels + ch] = planar[ch * frames + i] >> shift;
    return d;
}

namespace
{
// Block callback for the encoder: id is the vector to fill, the bytes are copied into a new entry,
// and the nonzero return reports success.
int collectBlock (void* id, void* data, std::int32_t count)
{
    auto* blocks = static_cast<std::vector<std::vector<char>>*> (id);
    const auto* bytes = static_cast<const char*> (data);
    blocks->emplace_back (bytes, bytes + count);
    return 1;
}
}

// The samples are taken by value, so the encoder works on a private copy and the caller's data
// stays fit for comparison. chunkFrames must be above zero or the loop would not advance.
std::vector<std::vector<char>> encodeBlocks (const SampleFormat& format, int sampleRate,
                                             std::vector<std::int32_t> interleaved, int chunkFrames)
{
    std::vector<std::vector<char>> blocks;
    rkw::WavPackEncoder encoder (&collectBlock, &blocks);
    if (! encoder.configure (format.numChannels, sampleRate, format.bitsPerSample, format.isFloat))
        throw std::runtime_error ("encoder refused the format");

    const auto channels = (size_t) format.numChannels;
    const auto frames = interleaved.size() / channels;
    for (size_t pos = 0; pos < frames; pos += (size_t) chunkFrames)
    {
        // The last chunk takes what is left: 5000 frames in chunks of 4096 give 4096 and 904.
        const auto n = std::min ((size_t) chunkFrames, frames - pos);
        encoder.pack (interleaved.data() + pos * channels, (std::uint32_t) n);
    }
    encoder.flush();
    encoder.close();
    return blocks;
}

std::vector<char> join (const std::vector<std::vector<char>>& blocks)
{
    std::vector<char> out;
    for (const auto& b : blocks)
        out.insert (out.end(), b.begin(), b.end());
    return out;
}

bool isFinalBlock (const std::vector<char>& block)
{
    // The flags are little-endian from byte 24, so bytes 0x21, 0x18 read as 0x1821, which has bit
    // 0x1000 set. Blocks shorter than the 32-byte header give false.
    return block.size() >= 32 && ((((unsigned char) block[25] << 8) | (unsigned char) block[24]) & 0x1000) != 0;
}

juce::StringArray fileNamesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*",
                                                            juce::File::findFiles))
        names.add (entry.getFile().getFileName());
    // Directory order depends on the file system; sorting makes the result comparable with a fixed
    // list.
    names.sort (false);
    return names;
}
}
