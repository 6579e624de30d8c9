/*
 * Mixes server files into the rack's input buffers according to the last channel configuration. A
 * configuration is resolved into one audio pointer and file channel per rack channel, and render
 * then reads these block by block while playback runs, moving one shared position forward. The
 * loop and the position are kept in milliseconds, so files of different sample rates stay in step.
 * One mutex guards the live state and the records of what was received.
 */
#include "SimChannels.h"

#include <cmath>
#include <cstring>

namespace rkw::sim
{
SimChannels::SimChannels (FileLookup l) : lookup (std::move (l))
{
}

void SimChannels::receiveConfig (const ClientAudio::msg_channel_config& config)
{
    // Channels the message leaves out keep the default source, nothing; entries past the sixteenth
    // are ignored.
    Config next (numChannels);
    for (int i = 0; i < config.channels_size() && i < numChannels; ++i)
    {
        const auto& c = config.channels (i);
        next[std::size_t (i)] = { int (c.source_type()), c.input_channel(), c.file_name() };
    }
    // A file on consecutive channels plays its channels in turn there (a
    // stereo file fills two).
    std::vector<Playing> files (numChannels);
    for (int i = 0; i < numChannels; ++i)
    {
        const auto& s = next[std::size_t (i)];
        if (s.type != 1)
            continue;
        // The same file on channels 2, 3 and 4 gives file channels 0, 1 and 2 from a single
        // lookup. A file that comes back after a different source starts again at channel 0.
        const bool continues = i > 0 && next[std::size_t (i - 1)].type == 1 && next[std::size_t (i - 1)].fileName == s.fileName;
        files[std::size_t (i)].audio = continues ? files[std::size_t (i - 1)].audio : (lookup ? lookup (s.fileName) : nullptr);
        files[std::size_t (i)].fileChannel = continues ? files[std::size_t (i - 1)].fileChannel + 1 : 0;
    }
    // The lookups above run before the lock is taken, so a slow one does not hold up render.
    // Sources and playing are swapped together because render reads them as a pair.
    std::lock_guard<std::mutex> g (lock);
    received.push_back (next);
    sources = std::move (next);
    playing = std::move (files);
}

void SimChannels::receiveLoop (const ClientAudio::msg_set_loop& l)
{
    std::lock_guard<std::mutex> g (lock);
    loop = { l.loop_start_ms(), l.loop_end_ms() };
    loopsReceived.push_back (loop);
}

void SimChannels::startPlayback (double positionMs)
{
    std::lock_guard<std::mutex> g (lock);
    running = true;
    playMs = positionMs;
}

void SimChannels::stopPlayback()
{
    std::lock_guard<std::mutex> g (lock);
    running = false;
}

void SimChannels::connectionStarted()
{
    // Only the live state is reset. The received configurations, the loops and the frame count
    // carry on across connections.
    std::lock_guard<std::mutex> g (lock);
    sources = Config (numChannels);
    playing = std::vector<Playing> (numChannels);
    loop = {};
    running = false;
    playMs = 0.0;
}

float SimChannels::sampleOf (const SimAudio& audio, std::int64_t frame, int channel)
{
    if (audio.numChannels <= 0 || frame < 0 || frame >= audio.frames())
        return 0.0f;
    // A file channel past the last one repeats the last: the third channel of a run over a stereo
    // file plays its right channel again.
    const auto value = audio.interleaved[std::size_t (frame * audio.numChannels + std::min (channel, audio.numChannels - 1))];
    if (audio.isFloat)
    {
        float f;
        std::memcpy (&f, &value, sizeof f);
        return f;
    }
    // Full scale is 2 to the power of bits - 1, so 4194304 in 24 bits gives 0.5 and the lowest
    // value gives exactly -1.
    return float (double (value) / std::ldexp (1.0, audio.bitsPerSample - 1));
}

void SimChannels::render (std::vector<std::vector<float>>& inputs, std::size_t n, double rate)
{
    std::lock_guard<std::mutex> g (lock);
    if (! running || rate <= 0.0)
        return;
    // The default of -1 for both ends means no loop, and so does an end at or before the start.
    const bool looping = loop.startMs >= 0.0 && loop.endMs > loop.startMs;
    for (std::size_t c = 0; c < inputs.size() && c < std::size_t (numChannels); ++c)
    {
        const auto& p = playing[c];
        if (sources[c].type != 1 || p.audio == nullptr)
            continue;
        auto& out = inputs[c];
        out.resize (n, 0.0f);
        for (std::size_t i = 0; i < n; ++i)
        {
            double ms = playMs + double (i) * 1000.0 / rate;
            // With a loop from 1000 to 3000, 3500 becomes 1000 + fmod (2500, 2000) = 1500. A
            // position before the loop plays straight on until it reaches the end.
            if (looping && ms >= loop.endMs)
                ms = loop.startMs + std::fmod (ms - loop.startMs, loop.endMs - loop.startMs);
            // Takes the frame at or before the time, without interpolation: 10 ms into a 44100 Hz
            // file is frame 441.
            const auto frame = std::int64_t (ms * double (p.audio->sampleRate) / 1000.0);
            out[i] = sampleOf (*p.audio, frame, p.fileChannel);
        }
        // Counts per channel, so a stereo file on two channels adds 960 for a block of 480.
        fileFrames += std::int64_t (n);
    }
    // Moves once per block, after the channels are done, so that they all start from the same
    // position.
    playMs += double (n) * 1000.0 / rate;
    if (looping && playMs >= loop.endMs)
        playMs = loop.startMs + std::fmod (playMs - loop.startMs, loop.endMs - loop.startMs);
}

std::vector<SimChannels::Config> SimChannels::configs() const
{
    std::lock_guard<std::mutex> g (lock);
    return received;
}

SimChannels::Config SimChannels::current() const
{
    std::lock_guard<std::mutex> g (lock);
    return sources;
}

std::vector<SimChannels::Loop> SimChannels::loops() const
{
    std::lock_guard<std::mutex> g (lock);
    return loopsReceived;
}

bool SimChannels::isPlaying() const
{
    std::lock_guard<std::mutex> g (lock);
    return running;
}

double SimChannels::positionMs() const
{
    std::lock_guard<std::mutex> g (lock);
    return playMs;
}

std::int64_t SimChannels::renderedFileFrames() const
{
    std::lock_guard<std::mutex> g (lock);
    return fileFrames;
}
}
