#include "CFSMgr.h"
#include "EquipmentPanels.h"
#include "MainProcessor.h"
#include "MainEditor.h"
#include "ReverbPanels.h"

// Every deliverable (VST3, VST 2.4, standalone) creates its processor here.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Before any editor can ask the panel factory for a panel.
    EquipmentPanels::install();
    ReverbPanels::install();

    rkw::SessionOptions options;
    // The server list is fetched once at start, as soon as the session exists.
    options.onStartup = [] (rkw::Session& session) { session.serverListJob(); };
    options.fileStoreFactory = [] (std::shared_ptr<rkw::Sender> sender, rkw::UserSettings& settings) {
        return std::make_unique<rkw::CFSMgr> (std::move (sender), &settings);
    };

    return new MainProcessor (std::move (options), [] (MainProcessor& processor, rkw::Session& session) -> juce::AudioProcessorEditor* {
        return new MainEditor (processor, session);
    });
}
