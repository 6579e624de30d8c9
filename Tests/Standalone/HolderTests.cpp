/*
 * Tests the block splitter and the plugin holder without audio hardware. The splitter runs alone:
 * the test plays the device in front of it and a recording callback behind it shows what came
 * through. The holder tests run with RACKWEAVE_DUMMY_AUDIO set, so the holder opens a device of
 * type "Dummy", and they watch CountingProcessor's static counters to see what the processor was
 * given. Those counters belong to the whole process, so they are reset before a test and again
 * wherever a test needs a fresh count. One PropertySet handed to successive holders stands for the
 * settings kept between runs.
 */
#include "CallbackMaxSizeEnforcer.h"
#include "CountingProcessor.h"
#include "DummyAudioDevice.h"
#include "MessagePump.h"
#include "RackweavePluginHolder.h"

#include <gtest/gtest.h>

using rkw::test::CountingProcessor;
using rkw::test::pumpUntil;

namespace
{
// Records every piece it is handed, and the samples of input channel 0.
struct Recorder : juce::AudioIODeviceCallback
{
    std::vector<int> pieces;
    std::vector<float> samples;
    // One entry for each piece, nullptr when there is no input, so an index here matches the same
    // index in pieces.
    std::vector<const float*> firstPointers;

    void audioDeviceIOCallbackWithContext (const float* const* in, int numIns, float* const* out, int numOuts,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        // Must come before the fill below, which takes pieces.size() as the number of this piece,
        // counted from 1.
        pieces.push_back (numSamples);
        firstPointers.push_back (numIns > 0 ? in[0] : nullptr);
        if (numIns > 0)
            samples.insert (samples.end(), in[0], in[0] + numSamples);
        for (int c = 0; c < numOuts; ++c)
            juce::FloatVectorOperations::fill (out[c], (float) pieces.size(), numSamples);
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}
};

struct DummyAudio : ::testing::Test
{
    void SetUp() override
    {
        setenv ("RACKWEAVE_DUMMY_AUDIO", "1", 1);
        CountingProcessor::resetCounters();
    }
    void TearDown() override { unsetenv ("RACKWEAVE_DUMMY_AUDIO"); }

    // The fixture is built anew for each test, so settings start empty. As a fixture member it
    // also outlives the holders in the test bodies, which are given its address.
    juce::PropertySet settings;

    juce::Array<RackweavePluginHolder::PluginInOuts> stereo()
    {
        juce::Array<RackweavePluginHolder::PluginInOuts> c;
        c.add ({ 2, 2 });
        c.add ({ 1, 1 });
        c.add ({ 1, 2 });
        return c;
    }
};
}

TEST (CallbackMaxSizeEnforcer, ADeviceBlockLargerThanAnnouncedArrivesAsBlocksOfTheAnnouncedSize)
{
    // The announced size goes to prepare, the delivered one is the block the device then brings.
    // 1280 samples against 512 announced give 512 + 512 and a last piece of 256.
    struct Case
    {
        int announced;
        int delivered;
        std::vector<int> pieces;
    };
    const Case cases[] = {
        { 512, 1536, { 512, 512, 512 } },
        { 512, 1280, { 512, 512, 256 } },
        { 512, 512, { 512 } },
        { 512, 100, { 100 } },
        { 0, 700, { 700 } },   // nothing announced: passed on whole
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.delivered);
        Recorder inner;
        CallbackMaxSizeEnforcer enforcer (inner);
        enforcer.prepare (c.announced, 2, 2);

        std::vector<float> in0 ((size_t) c.delivered), in1 ((size_t) c.delivered);
        for (size_t i = 0; i < in0.size(); ++i)
        {
            // Channel 1 is the negative of channel 0. Recorder keeps channel 0 only, so swapped
            // channels would show up as wrong samples.
            in0[i] = (float) i;
            in1[i] = -(float) i;
        }
        std::vector<float> out0 ((size_t) c.delivered), out1 ((size_t) c.delivered);
        const float* ins[] = { in0.data(), in1.data() };
        float* outs[] = { out0.data(), out1.data() };
        enforcer.audioDeviceIOCallbackWithContext (ins, 2, outs, 2, c.delivered, {});

        EXPECT_EQ (inner.pieces, c.pieces);
        EXPECT_EQ (inner.samples, in0) << "every sample once, in order";
        // Each piece wrote its own number into its own stretch of the output.
        size_t at = 0;
        // Here at is where piece p starts: 0, 512 and 1024 for the block of 1280. Equal pointers
        // show that the pieces lie in the device's own buffer and are not copies.
        for (size_t p = 0; p < inner.pieces.size(); ++p)
        {
            EXPECT_EQ (inner.firstPointers[p], in0.data() + at);
            EXPECT_EQ (out0[at], (float) (p + 1));
            at += (size_t) inner.pieces[p];
        }
    }
}

TEST_F (DummyAudio, TheProcessorIsDrivenByTheDeviceInBlocksNoLargerThanItsBuffer)
{
    RackweavePluginHolder holder (&settings, {}, stereo());
    auto* device = holder.deviceManager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr) << "the device without hardware did not open";
    EXPECT_EQ (device->getTypeName(), "Dummy");
    // Without a first block the largest block would prove nothing, since a count of 0 passes the
    // comparison below. Hence the ASSERT.
    ASSERT_TRUE (pumpUntil ([] { return CountingProcessor::blocks.load() > 0; }, 10000));
    EXPECT_LE (CountingProcessor::largestBlock.load(), device->getCurrentBufferSizeSamples());
    EXPECT_EQ (holder.getNumInputChannels(), 2);
    EXPECT_EQ (holder.getNumOutputChannels(), 2);
    EXPECT_TRUE (holder.processorHasPotentialFeedbackLoop);
}

TEST_F (DummyAudio, TheInputIsSilencedWhileMutedAndPassesOnceUnmuted)
{
    RackweavePluginHolder holder (&settings, {}, stereo());
    ASSERT_TRUE (holder.isInputMuted()) << "muted from the start";
    // Blocks of our own, with the program's device closed.
    holder.deviceManager.closeAudioDevice();
    DummyAudioDevice::Description d;
    d.name = "Bench";
    d.inputNames = { "In 1", "In 2" };
    d.outputNames = { "Out 1", "Out 2" };
    d.sampleRates = { 44100.0 };
    d.bufferSizes = { 256 };
    DummyAudioDevice device (d, "Dummy");
    // The channel arguments are bit masks: 3 is binary 11 and opens channels 0 and 1.
    ASSERT_EQ (device.open (3, 3, 44100.0, 256), "");
    // The holder has to be told the rate and block size before blocks are handed to it. The
    // matching audioDeviceStopped at the end comes while the device still exists.
    holder.audioDeviceAboutToStart (&device);

    juce::AudioBuffer<float> input (2, 256), output (2, 256);
    input.clear();
    for (int i = 0; i < 256; ++i)
        input.setSample (0, i, 0.5f);
    // Sends one block through the holder and returns the largest input sample the processor saw.
    // The reset makes each result that of a single block, and with the program's device closed
    // exactly one block may be counted.
    const auto run = [&] {
        CountingProcessor::resetCounters();
        holder.audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), 2, output.getArrayOfWritePointers(),
                                                 2, 256, {});
        EXPECT_EQ (CountingProcessor::blocks.load(), 1);
        return CountingProcessor::largestInput.load();
    };
    // The processor still runs while muted, but the 0.5 in channel 0 must reach it as 0.
    EXPECT_EQ (run(), 0.0f);

    holder.shouldMuteInput = false;
    ASSERT_TRUE (pumpUntil ([&] { return ! holder.isInputMuted(); }, 3000)) << "the value notifies asynchronously";
    EXPECT_EQ (run(), 0.5f);
    holder.audioDeviceStopped();
}

TEST_F (DummyAudio, StoredMuteStateDeviceStateAndProcessorStateComeBack)
{
    {
        RackweavePluginHolder holder (&settings, {}, stereo());
        holder.savePluginState();
    }
    EXPECT_EQ (settings.getValue ("shouldMuteInput"), "1");
    // getValue gives an empty text for a missing key too, so only containsKey shows that the entry
    // was written.
    EXPECT_TRUE (settings.containsKey ("audioSetup"));
    EXPECT_EQ (settings.getValue ("audioSetup"), "") << "no device was chosen";
    juce::MemoryBlock state;
    ASSERT_TRUE (state.fromBase64Encoding (settings.getValue ("filterState")));
    EXPECT_GT (state.getSize(), 0u);

    settings.setValue ("shouldMuteInput", "0");
    {
        // The second holder starts from the changed "0". The wait is needed because the mute state
        // reaches the holder through the message loop.
        RackweavePluginHolder holder (&settings, {}, stereo());
        ASSERT_TRUE (pumpUntil ([&] { return ! holder.isInputMuted(); }, 3000));
    }
    EXPECT_EQ (settings.getValue ("shouldMuteInput"), "0");

    // Unreadable texts leave the defaults.
    settings.setValue ("audioSetup", "<NOTDEVICESETUP/>");
    settings.setValue ("filterState", "garbage");
    RackweavePluginHolder holder (&settings, {}, stereo());
    EXPECT_NE (holder.deviceManager.getCurrentAudioDevice(), nullptr);
}

TEST_F (DummyAudio, TenStartsAndStopsLeaveNothingRunning)
{
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE (i);
        // Reset before the holder is built, so that the blocks waited for come from this round and
        // not from the one before.
        CountingProcessor::resetCounters();
        auto holder = std::make_unique<RackweavePluginHolder> (&settings, juce::String(), stereo());
        ASSERT_TRUE (pumpUntil ([] { return CountingProcessor::blocks.load() > 0; }, 10000));
        // Destroys the holder while its device is running. No processor may be left once this
        // returns.
        holder = nullptr;
        EXPECT_EQ (CountingProcessor::alive.load(), 0);
    }
}

TEST_F (DummyAudio, WithoutSettingsNothingIsReadOrStored)
{
    // A null settings pointer is allowed: saving and reloading must both get by without it, and a
    // device opens all the same.
    RackweavePluginHolder holder (nullptr, {}, stereo());
    holder.savePluginState();
    holder.reloadPluginState();
    EXPECT_NE (holder.deviceManager.getCurrentAudioDevice(), nullptr);
}

TEST_F (DummyAudio, TheDeviceWithoutHardwareNeverReplacesTheStoredDevice)
{
    const juce::String usersCard = "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Studio card\"/>";
    settings.setValue ("audioSetup", usersCard);
    {
        RackweavePluginHolder holder (&settings, {}, stereo());
        ASSERT_NE (holder.deviceManager.getCurrentAudioDevice(), nullptr);
        EXPECT_EQ (holder.deviceManager.getCurrentAudioDevice()->getTypeName(), "Dummy");
        // A choice made in the dialog during such a run.
        auto setup = holder.deviceManager.getAudioDeviceSetup();
        setup.bufferSize = 1024;
        // The true marks the setup as chosen by the user. From then on createStateXml returns a
        // state, where without a choice it returns null.
        ASSERT_EQ (holder.deviceManager.setAudioDeviceSetup (setup, true), "");
        auto chosen = holder.deviceManager.createStateXml();
        ASSERT_NE (chosen, nullptr);
        ASSERT_EQ (chosen->getStringAttribute ("deviceType"), "Dummy") << "what the manager would store";
    }
    // Checked after the holder is gone, so a store at closing would be noticed too. The text must
    // be the same to the character.
    EXPECT_EQ (settings.getValue ("audioSetup"), usersCard);
}
