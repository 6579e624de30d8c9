#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rkw::test
{
// A sample format of the audio under test.
struct SampleFormat
{
    int numChannels;
    int bitsPerSample;
    bool isFloat;
};

std::string describe (const SampleFormat& f);

// Deterministic noise with full-scale peaks, interleaved: right-justified
// integers of the given bits, or float bits (range -1..1).
std::vector<std::int32_t> makeInterleaved (const SampleFormat& format, int frames, std::uint32_t seed);

// The same audio as a float buffer (float formats) or as left-justified
// 32-bit integers per channel (integer formats), as JUCE's writers take it.
void writeAudioFile (const juce::File& file, const SampleFormat& format, double sampleRate,
                     const std::vector<std::int32_t>& interleaved, const juce::StringPairArray& metadata = {});

// Reads a whole file back as interleaved values in the same convention as
// makeInterleaved (right-justified integers or float bits).
struct DecodedAudio
{
    juce::String formatName;
    int numChannels = 0;
    int bitsPerSample = 0;
    bool isFloat = false;
    double sampleRate = 0;
    juce::int64 frames = 0;
    juce::StringPairArray metadata;
    std::vector<std::int32_t> interleaved;
};
DecodedAudio readAudioFile (const juce::File& file);

// The WavPack blocks of a stream, one entry per block, as the encoder
// hands them out.
std::vector<std::vector<char>> encodeBlocks (const SampleFormat& format, int sampleRate,
                                             std::vector<std::int32_t> interleaved, int chunkFrames = 4096);

std::vector<char> join (const std::vector<std::vector<char>>& blocks);

// Whether a block's header marks it as the last of its group.
bool isFinalBlock (const std::vector<char>& block);

// Files of a folder (hidden ones included), for checks that nothing is left behind.
juce::StringArray fileNamesIn (const juce::File& folder);
}
