/*
 * Tests the simulated server's channel player. A configuration names a source for each channel,
 * files are fetched through the lookup function given to the constructor, and render() overwrites
 * the inputs of file channels in place. The ramp file makes every output sample show which frame
 * it came from, so start position, channel order and loop wrap can be read off the values.
 */
#include "SimChannels.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rkw::sim;

namespace
{
ClientAudio::msg_channel_config configOf (std::initializer_list<std::pair<int, const char*>> sources)
{
    ClientAudio::msg_channel_config c;
    int i = 0;
    for (auto [type, name] : sources)
    {
        auto* s = c.add_channels();
        s->set_source_type (ClientAudio::msg_channel_source::source_e (type));
        // Input numbers simply follow the list position, for file and empty channels too.
        s->set_input_channel (i++);
        s->set_file_name (name);
    }
    return c;
}

// A stereo file whose left channel counts up and right channel down, 16-bit.
std::shared_ptr<const SimAudio> rampFile (int frames)
{
    // At 1000 Hz one frame lasts one millisecond, so positions in milliseconds equal frame numbers
    // and sample values.
    auto a = std::make_shared<SimAudio>();
    a->numChannels = 2;
    a->sampleRate = 1000;
    a->bitsPerSample = 16;
    for (int i = 0; i < frames; ++i)
    {
        a->interleaved.push_back (i);
        a->interleaved.push_back (-i);
    }
    return a;
}
}

// Files play into the rack's inputs on their channels, a stereo file's two
// channels on two neighbouring ones; host inputs pass untouched.
TEST (SimChannels, LoadedFilesPlayIntoTheirChannelsAndWrapRoundTheLoop)
{
    const auto file = rampFile (1000);
    SimChannels channels ([&] (const std::string& p) { return p == "Songs/ramp.wav" ? file : nullptr; });
    // Type 0 is a host input, 1 a file and 2 nothing. The file fills channels 1 and 2, left and
    // right.
    channels.receiveConfig (configOf ({ { 0, "" }, { 1, "Songs/ramp.wav" }, { 1, "Songs/ramp.wav" }, { 2, "" } }));
    ASSERT_EQ (channels.configs().size(), 1u);
    EXPECT_EQ (channels.current()[1].fileName, "Songs/ramp.wav");
    EXPECT_EQ (channels.current()[0].type, 0);

    std::vector<std::vector<float>> inputs (4, std::vector<float> (10, 0.5f));
    channels.render (inputs, 10, 1000.0);
    EXPECT_EQ (inputs[1][3], 0.5f) << "nothing plays before START_PLAYBACK";

    // Starts at 100 ms, frame 100. Ten frames are rendered, so the next block begins at frame 110.
    channels.startPlayback (100.0);
    channels.render (inputs, 10, 1000.0);
    const float step = 1.0f / 32768.0f;
    EXPECT_FLOAT_EQ (inputs[1][0], 100 * step);
    EXPECT_FLOAT_EQ (inputs[1][9], 109 * step);
    EXPECT_FLOAT_EQ (inputs[2][9], -109 * step);
    EXPECT_EQ (inputs[0][0], 0.5f);
    EXPECT_EQ (inputs[3][0], 0.5f);

    ClientAudio::msg_set_loop loop;
    loop.set_loop_start_ms (100.0);
    loop.set_loop_end_ms (115.0);
    channels.receiveLoop (loop);
    channels.render (inputs, 10, 1000.0);
    EXPECT_FLOAT_EQ (inputs[1][4], 114 * step);
    // The block runs through frames 110 to 114 at indices 0 to 4. The loop end of 115 is
    // exclusive, so index 5 is frame 100 again.
    EXPECT_FLOAT_EQ (inputs[1][5], 100 * step) << "wrapped to the loop start";
    ASSERT_EQ (channels.loops().size(), 1u);
    EXPECT_GT (channels.renderedFileFrames(), 0);

    channels.stopPlayback();
    EXPECT_FALSE (channels.isPlaying());
}
