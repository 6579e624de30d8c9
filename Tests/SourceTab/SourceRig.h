#pragma once

#include "FileStoreRig.h"
#include "SourceComp.h"
#include "TestPictures.h"
#include "TreeFixture.h"

#include <gtest/gtest.h>

namespace rkw::test
{
// The wrapper type the next processor is built as.
struct WrapperAs
{
    explicit WrapperAs (bool standalone)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                                 : juce::AudioProcessor::wrapperType_VST3);
    }
};

// The SOURCE tab on a session with its real file store, connected to the
// simulator, whose store holds a few scripted files with their peaks.
struct SourceRig : WrapperAs, FileStoreRig
{
    static constexpr const char* stereo = "Songs/stereo.wav";    // 1000 ms
    static constexpr const char* mono = "Songs/mono.wav";        // 500 ms
    static constexpr const char* other = "Songs/other.wav";      // stereo, 250 ms
    static constexpr const char* keys = "Songs/keys.wav";        // mono, 2000 ms
    static constexpr const char* bounce = "Bounces/Mixes/mix.wav";

    std::unique_ptr<SourceComp> tab;

    explicit SourceRig (bool standalone = false, SessionOptions options = withFileStore())
        : WrapperAs (standalone), FileStoreRig (std::move (options))
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        server().addFile (stereo, sim::SimAudio::noise (2, 48000, 24, false, 48000, 1));
        server().addFile (mono, sim::SimAudio::noise (1, 48000, 16, false, 24000, 2));
        server().addFile (other, sim::SimAudio::noise (2, 48000, 24, false, 12000, 3));
        server().addFile (keys, sim::SimAudio::noise (1, 48000, 24, false, 96000, 4));
        server().addFile (bounce, sim::SimAudio::noise (2, 44100, 24, false, 4410, 5));
    }

    ~SourceRig() { tab.reset(); }

    // Connected with the tree and every file's peaks, then the tab.
    bool open (int width = 1330, int height = 850)
    {
        if (! connectWithTree())
            return false;
        for (auto* p : { stereo, mono, other, keys, bounce })
            server().sendPeaks (p, 300);
        if (! pumpUntil ([&] {
                for (auto* p : { stereo, mono, other, keys, bounce })
                    if (files().getPeaks (p).getNumChannels() == 0)
                        return false;
                return true;
            }, 5000))
            return false;
        makeTab (width, height);
        return true;
    }

    void makeTab (int width = 1330, int height = 850)
    {
        tab = std::make_unique<SourceComp> (session());
        tab->setSize (width, height);
        tab->update (1);
    }

    std::size_t configCount() { return simulator->channels().configs().size(); }

    // The newest CHANNEL_CONFIG at the simulator, once count of them have come.
    juce::StringArray config (std::size_t count)
    {
        juce::StringArray out;
        if (! pumpUntil ([&] { return configCount() >= count; }, 5000))
            return { "no configuration came" };
        const auto all = simulator->channels().configs();
        for (const auto& s : all[count - 1])
            out.add (s.type == 1 ? "1/" + juce::String (s.fileName)
                                 : s.type == 0 ? "0/" + juce::String (s.inputChannel) : juce::String ("2"));
        return out;
    }

    // What the tab's channels hold, "-" for an empty one.
    juce::StringArray channelFiles() const
    {
        juce::StringArray out;
        for (int i = 0; i < SourceComp::numChannels; ++i)
        {
            const auto f = tab->getChannelFile (i);
            out.add (f.isEmpty() ? "-" : f.fromLastOccurrenceOf ("/", false, false));
        }
        return out;
    }
};

// The component painted as it shows, saved as test-pictures/sourcetab/<name>.png.
inline juce::File savePng (juce::Component& c, const juce::String& name)
{
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    return writePicture (image, juce::File (RKW_TEST_PICTURES), name);
}

inline juce::String joined (const juce::StringArray& a)
{
    return a.joinIntoString (",");
}

// n entries of the same text.
inline juce::StringArray times (int n, const juce::String& text)
{
    juce::StringArray out;
    for (int i = 0; i < n; ++i)
        out.add (text);
    return out;
}

inline juce::StringArray operator+ (juce::StringArray a, const juce::StringArray& b)
{
    a.addArray (b);
    return a;
}
}
