#include "EditorRig.h"

#include "DataPaths.h"
#include "MessagePump.h"
#include "TestPictures.h"
#include "XErrors.h"

namespace rkw::test
{
namespace
{
rkw::SessionOptions optionsFor (const std::shared_ptr<FakeFileStore::State>& store)
{
    rkw::SessionOptions o;
    o.rackReleaseWaitMs = 10;
    o.fileStoreFactory = FakeFileStore::factory (store);
    return o;
}
}

EditorRig::EditorRig() : EditorRig (Options {})
{
}

EditorRig::EditorRig (Options options)
{
    handleXErrorsAsTheProgramDoes();
    // Every rig starts from the default settings.
    DataPaths::userSettingsFile().deleteFile();
    // The wrapper type is read when the processor is built.
    juce::AudioProcessor::setTypeOfNextNewPlugin (options.standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                                     : juce::AudioProcessor::wrapperType_VST3);
    auto sessionOptions = optionsFor (store);
    if (options.adjustOptions)
        options.adjustOptions (sessionOptions);
    sim = std::make_unique<SimSession> (false, options.adjustScenario, sessionOptions);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    settings().setValue ("showWizard", options.showTour ? "yes" : "no");
    if (options.connect)
        connect();
}

EditorRig::~EditorRig()
{
    current.reset();
    flushMessages();
    sim.reset();
}

MainEditor& EditorRig::open()
{
    current.reset();
    auto& processor = dynamic_cast<MainProcessor&> (session().getParameterStore().processor);
    current = std::make_unique<MainEditor> (processor, session());
    return *current;
}

void EditorRig::close()
{
    current.reset();
}

bool EditorRig::connect()
{
    MessageCounter counter (session());
    if (! sim->connect())
        return false;
    // The log-in job would have said so; the direct connect says nothing.
    session().setConnectionStatusText ("Connected");
    return counter.waitFor (rkw::Session::serverConnectedMessage);
}

bool EditorRig::disconnect()
{
    MessageCounter counter (session());
    session().disconnectFromServer();
    return counter.waitFor (rkw::Session::serverDisconnectedMessage);
}

void flushMessages()
{
    auto reached = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([reached] { *reached = true; });
    pumpUntil ([reached] { return *reached; }, 5000);
}

MessageCounter::MessageCounter (juce::ActionBroadcaster& b) : broadcaster (b)
{
    broadcaster.addActionListener (this);
}

MessageCounter::~MessageCounter()
{
    broadcaster.removeActionListener (this);
}

int MessageCounter::count (const juce::String& message) const
{
    int n = 0;
    for (auto& m : messages)
        n += m == message ? 1 : 0;
    return n;
}

bool MessageCounter::waitFor (const juce::String& message, int n, int timeoutMs)
{
    const bool ok = pumpUntil ([&] { return count (message) >= n; }, timeoutMs);
    // A broadcast sent from another thread posts one copy a listener, in
    // turn, under the broadcaster's lock: ours may have been delivered while
    // the editor's is not yet posted. Taking that lock (a listener added
    // and removed) waits for the sender to finish, so the flush's marker
    // queues behind every copy.
    struct Nobody : juce::ActionListener
    {
        void actionListenerCallback (const juce::String&) override {}
    } nobody;
    broadcaster.addActionListener (&nobody);
    broadcaster.removeActionListener (&nobody);
    flushMessages();
    return ok;
}

juce::Image savePicture (juce::Component& component, const juce::String& name)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    writePicture (image, juce::File (RKW_TEST_PICTURES), name);
    return image;
}

HostAudio::HostAudio (juce::AudioProcessor& p) : processor (p)
{
    processor.prepareToPlay (48000.0, 512);
    thread = std::thread ([this] { run(); });
}

HostAudio::~HostAudio()
{
    {
        std::lock_guard<std::mutex> g (lock);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

void HostAudio::run()
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    std::unique_lock<std::mutex> g (lock);
    while (! stopping)
    {
        g.unlock();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, 0.25f * std::sin (float (i) * 0.05f));
        processor.processBlock (buffer, midi);
        ++played;
        g.lock();
        // One block's duration at 48 kHz.
        wake.wait_for (g, std::chrono::microseconds (10667), [this] { return stopping; });
    }
}
}
