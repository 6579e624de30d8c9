#pragma once

#include "SimAudio.h"

#include "ClientAudioIntf.pb.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rkw::sim
{
// The rack server's sixteen playback channels: each takes its audio from a
// host input (the client's stream, left as it is), from a file of the file
// store, or from nothing. CHANNEL_CONFIG and SET_LOOP are kept for the tests
// in the order they came; files play into the rack's inputs from the
// position of START_PLAYBACK, wrapping round the loop when one is set.
// Every public operation is thread-safe.
class SimChannels
{
public:
    static constexpr int numChannels = 16;

    struct Source
    {
        int type = 2;            // 0 host input, 1 server file, 2 nothing
        int inputChannel = 0;
        std::string fileName;

        bool operator== (const Source& o) const
        {
            return type == o.type && inputChannel == o.inputChannel && fileName == o.fileName;
        }
    };
    using Config = std::vector<Source>;

    struct Loop
    {
        double startMs = -1.0, endMs = -1.0;
    };

    // The audio of a server file; null when the store has no such file.
    using FileLookup = std::function<std::shared_ptr<const SimAudio> (const std::string& path)>;

    explicit SimChannels (FileLookup lookup);

    void receiveConfig (const ClientAudio::msg_channel_config& config);
    void receiveLoop (const ClientAudio::msg_set_loop& loop);
    void startPlayback (double positionMs);
    void stopPlayback();
    void connectionStarted();

    // Writes the playing files into the rack's input channels for n frames
    // at the given rate; channels of other sources are left alone.
    void render (std::vector<std::vector<float>>& inputs, std::size_t n, double rate);

    std::vector<Config> configs() const;
    Config current() const;
    std::vector<Loop> loops() const;
    bool isPlaying() const;
    double positionMs() const;
    // Frames of file audio written since the simulator started.
    std::int64_t renderedFileFrames() const;

private:
    struct Playing
    {
        std::shared_ptr<const SimAudio> audio;
        int fileChannel = 0;
    };

    static float sampleOf (const SimAudio& audio, std::int64_t frame, int channel);

    const FileLookup lookup;
    mutable std::mutex lock;
    std::vector<Config> received;
    std::vector<Loop> loopsReceived;
    Config sources = Config (numChannels);
    std::vector<Playing> playing = std::vector<Playing> (numChannels);
    Loop loop;
    bool running = false;
    double playMs = 0.0;
    std::int64_t fileFrames = 0;
};
}
