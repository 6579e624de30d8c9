// rackweave-plugin-host BUNDLE: a minimal VST3 host with a window, for checking
// an installed plug-in as a user's DAW would load it. It scans the bundle,
// instantiates the plug-in at 48 kHz with 512-sample blocks, feeds it silent
// blocks from a timer thread in place of an audio device, and shows its editor
// at the top left of the screen. It runs until its window is closed or it is
// sent SIGTERM.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Stands in for the host's audio thread: one block every block's length.
class SilentBlocks : private juce::HighResolutionTimer
{
public:
    explicit SilentBlocks (juce::AudioPluginInstance& p) : plugin (p), buffer (2, blockSize)
    {
        startTimer (int (1000.0 * blockSize / sampleRate));
    }
    ~SilentBlocks() override { stopTimer(); }

private:
    void hiResTimerCallback() override
    {
        buffer.clear();
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
    }

    juce::AudioPluginInstance& plugin;
    juce::AudioBuffer<float> buffer;
};

class HostWindow : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::AudioProcessorEditor* editor)
        : DocumentWindow ("Rackweave plug-in host", juce::Colours::black, DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (false);
        setContentOwned (editor, true);
        setTopLeftPosition (20, 20);
        setVisible (true);
    }
    void closeButtonPressed() override { juce::JUCEApplication::quit(); }
};

class PluginHostApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "rackweave-plugin-host"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override
    {
        // Like a DAW, carry on after an X error: without a window manager some
        // window-state atoms do not exist, and Xlib's default handler would end
        // the host on them.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        const auto bundle = commandLine.unquoted().trim();
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle);
        if (found.isEmpty())
            return fail ("no VST3 plug-in in " + bundle);
        juce::String error;
        plugin = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
        if (plugin == nullptr)
            return fail ("could not instantiate " + found[0]->name + ": " + error);
        plugin->enableAllBuses();
        plugin->prepareToPlay (sampleRate, blockSize);
        blocks = std::make_unique<SilentBlocks> (*plugin);
        auto* editor = plugin->createEditorIfNeeded();
        if (editor == nullptr)
            return fail (found[0]->name + " has no editor");
        window = std::make_unique<HostWindow> (editor);
        std::cout << "hosting " << found[0]->name << " " << found[0]->version << " from "
                  << found[0]->fileOrIdentifier << ", latency " << plugin->getLatencySamples() << std::endl;
    }

    void shutdown() override
    {
        window = nullptr;
        blocks = nullptr;
        if (plugin != nullptr)
            plugin->releaseResources();
        plugin = nullptr;
    }

    void systemRequestedQuit() override { quit(); }

private:
    void fail (const juce::String& why)
    {
        std::cerr << "rackweave-plugin-host: " << why << std::endl;
        setApplicationReturnValue (1);
        quit();
    }

    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<SilentBlocks> blocks;
    std::unique_ptr<HostWindow> window;
};
}

START_JUCE_APPLICATION (PluginHostApp)
