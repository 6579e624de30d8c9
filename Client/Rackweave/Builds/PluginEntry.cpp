#include "EquipmentPanels.h"
#include "MainProcessor.h"
#include "ReverbPanels.h"
#include "StatusEditor.h"

// Every deliverable (VST3, VST 2.4, standalone) creates its processor here.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Before any editor can ask the panel factory for a panel.
    EquipmentPanels::install();
    ReverbPanels::install();

    rkw::SessionOptions options;
    // The server list is fetched once at start, as soon as the session exists.
    options.onStartup = [] (rkw::Session& session) { session.serverListJob(); };

    return new MainProcessor (std::move (options), [] (MainProcessor& processor, rkw::Session& session) -> juce::AudioProcessorEditor* {
        return new StatusEditor (processor, session);
    });
}
