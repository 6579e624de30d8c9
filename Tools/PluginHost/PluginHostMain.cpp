// rackweave-plugin-host BUNDLE [--state FILE]: a minimal VST3 host with a
// window, for checking an installed plug-in as a user's DAW would load it. It
// scans the bundle, instantiates the plug-in at 48 kHz with 512-sample blocks,
// gives it the state in FILE (the bytes a host keeps in its project) when one
// is named, feeds it silent blocks from a timer thread in place of an audio
// device, and shows its editor at the top left of the screen. SIGUSR1 closes
// the editor as a host does when the user closes the plug-in's window: the
// plug-in and its blocks carry on. It runs until its window is closed or it is
// sent SIGTERM.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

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

// SIGUSR1 reaches the message loop through a pipe, so the host waits for it
// without polling.
int closeRequestPipe[2] = { -1, -1 };

void requestEditorClose (int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write (closeRequestPipe[1], &byte, 1);
}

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
        auto arguments = juce::StringArray::fromTokens (commandLine, true);
        arguments.trim();
        arguments.removeEmptyStrings();
        juce::File stateFile;
        if (const int at = arguments.indexOf ("--state"); at >= 0)
        {
            if (at + 1 >= arguments.size())
                return fail ("--state needs a file");
            stateFile = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[at + 1].unquoted());
            arguments.removeRange (at, 2);
        }
        const auto bundle = arguments.joinIntoString (" ").unquoted();
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle);
        if (found.isEmpty())
            return fail ("no VST3 plug-in in " + bundle);
        juce::String error;
        plugin = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
        if (plugin == nullptr)
            return fail ("could not instantiate " + found[0]->name + ": " + error);
        plugin->enableAllBuses();
        if (stateFile != juce::File())
        {
            juce::MemoryBlock state;
            if (! stateFile.loadFileAsData (state) || state.isEmpty())
                return fail ("cannot read the state file " + stateFile.getFullPathName());
            plugin->setStateInformation (state.getData(), (int) state.getSize());
        }
        plugin->prepareToPlay (sampleRate, blockSize);
        blocks = std::make_unique<SilentBlocks> (*plugin);
        auto* editor = plugin->createEditorIfNeeded();
        if (editor == nullptr)
            return fail (found[0]->name + " has no editor");
        window = std::make_unique<HostWindow> (editor);
        if (::pipe2 (closeRequestPipe, O_CLOEXEC) == 0)
        {
            juce::LinuxEventLoop::registerFdCallback (closeRequestPipe[0], [this] (int fd) {
                char byte;
                [[maybe_unused]] const auto got = ::read (fd, &byte, 1);
                if (window != nullptr)
                {
                    window = nullptr;
                    std::cout << "editor closed" << std::endl;
                }
            });
            std::signal (SIGUSR1, requestEditorClose);
        }
        std::cout << "hosting " << found[0]->name << " " << found[0]->version << " from "
                  << found[0]->fileOrIdentifier << ", latency " << plugin->getLatencySamples() << std::endl;
    }

    void shutdown() override
    {
        if (closeRequestPipe[0] >= 0)
            juce::LinuxEventLoop::unregisterFdCallback (closeRequestPipe[0]);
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
