#pragma once

#include "FakeFileStore.h"
#include "MainEditor.h"
#include "SimSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace rkw::test
{
// A processor with its session, a rack simulator on loopback and the editors
// a host would open on it. The file store is one whose bounce state the test
// switches; the tour starts closed unless a test opens it.
class EditorRig
{
public:
    struct Options
    {
        Options (bool standaloneProgram = false, bool connectNow = false, bool tourShown = false)
            : standalone (standaloneProgram), connect (connectNow), showTour (tourShown)
        {
        }

        bool standalone = false;
        bool connect = false;
        bool showTour = false;
        std::function<void (rkw::sim::Scenario&)> adjustScenario;
        std::function<void (rkw::SessionOptions&)> adjustOptions;
    };

    EditorRig();
    explicit EditorRig (Options options);
    ~EditorRig();

    MainEditor& open();
    void close();
    MainEditor& editor() { return *current; }
    bool hasEditor() const { return current != nullptr; }

    bool connect();
    // Disconnects and waits until the editor has heard "server disconnected".
    bool disconnect();

    rkw::Session& session() { return sim->session(); }
    rkw::sim::RackSimulator& simulator() { return sim->sim(); }
    UserSettings& settings() { return session().getUserSettings(); }
    FakeFileStore::State& fileStore() { return *store; }

    // Runs the editor's 250 ms tick once.
    void tick() { current->timerCallback (MainEditor::statusTimer); }

private:
    std::shared_ptr<FakeFileStore::State> store = std::make_shared<FakeFileStore::State>();
    std::unique_ptr<SimSession> sim;
    std::unique_ptr<MainEditor> current;
};

// Plays blocks into the processor the way a host's audio thread does, paced
// by a wait that a stop request ends at once.
class HostAudio
{
public:
    explicit HostAudio (juce::AudioProcessor& processor);
    ~HostAudio();
    std::int64_t blocks() const { return played.load(); }

private:
    void run();

    juce::AudioProcessor& processor;
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    std::atomic<std::int64_t> played { 0 };
};

// Delivers every message posted so far (the queue keeps its order).
void flushMessages();

// Counts the action messages it hears.
class MessageCounter : public juce::ActionListener
{
public:
    explicit MessageCounter (juce::ActionBroadcaster& broadcaster);
    ~MessageCounter() override;
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
    int count (const juce::String& message) const;
    // Pumps until the message has been heard n times, then flushes.
    bool waitFor (const juce::String& message, int n = 1, int timeoutMs = 8000);

private:
    juce::ActionBroadcaster& broadcaster;
    juce::StringArray messages;
};

// The component painted as it shows, saved as test-pictures/editor/<name>.png.
juce::Image savePicture (juce::Component& component, const juce::String& name);
}
