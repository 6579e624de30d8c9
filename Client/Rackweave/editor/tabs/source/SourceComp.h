#pragma once

#include "ChannelComp.h"
#include "FileTreeComp.h"
#include "LocalFileBrowserComp.h"
#include "PlayheadComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <map>
#include <memory>

namespace rkw
{
class CFSMgr;
class Session;
}

// The SOURCE tab: the server's file tree with the storage used, the upload
// counter and the selected file's details on the left; sixteen playback
// channels on the right, each playing a server file (or, in a plug-in, a
// host input) on the rack server, with a play head and loop over them in
// the standalone program; uploads, downloads and the live upload from the
// host. The editor drives it: update (1) every 250 ms, update (2) every 30 ms.
//
// Channels load through loadFileToChannel and clear through clearChannel and
// clearAllChannels; each change ends with a CHANNEL_CONFIG, and one that the
// session drops while the file store is busy goes again once it is idle.
class SourceComp : public juce::Component,
                   public juce::DragAndDropContainer,
                   public juce::ActionListener,
                   public juce::Button::Listener
{
public:
    static constexpr int numChannels = 16;

    explicit SourceComp (rkw::Session& session);
    ~SourceComp() override;

    void update (int mode);

    // --- channels -------------------------------------------------------------------
    // Loads the server file into channel start (a stereo file also into the
    // next one) and sends the configuration. Nothing happens while the
    // file's node or peaks are not known, or for a stereo file at channel 16.
    void loadFileToChannel (int start, const juce::String& path);
    void clearChannel (int index);
    void clearAllChannels();
    void sendChannelConfig();
    void sendLoop();
    int nextFreeChannel (const juce::String& path, bool toNextFree) const;
    void selectChannel (int index);
    bool isFileInUse (const juce::String& path) const;
    juce::String getChannelFile (int index) const;
    ChannelComp& getChannel (int index) { return *channels[(size_t) index]; }
    int getSelectedChannel() const { return selectedChannel; }
    double getDurationMs() const { return durationMs; }
    // A configuration the session dropped while the file store was busy.
    bool isChannelConfigPending() const { return configPending; }

    // --- transfers --------------------------------------------------------------------
    void uploadLocalFile (const juce::String& localPath, const juce::String& folder, bool fromBrowser = false);
    bool checkReadable (const juce::String& localPath);
    // The channels a file occupies: 2 for a stereo file, 1 for any other
    // (and when the server gives no count), 0 when its count is not a
    // positive number and it cannot be played.
    static int channelsToLoad (const juce::ValueTree& node);
    // False, with an alert, while no server is connected to transfer with.
    bool connectedFor (const juce::String& what);
    void openLocalBrowser (const juce::String& folder);
    void downloadFile (const juce::String& path);
    void confirmDeleteFiles (const std::vector<juce::String>& paths);

    // --- texts --------------------------------------------------------------------------
    static juce::String storageText (juce::int64 bytes);
    static juce::String sizeText (juce::int64 bytes);
    static juce::String uploadCounterText (int total, int done);
    static juce::String deliveryText (int queuedAtEnd, int queuedNow);
    // The selected file's details; empty for no node, a folder or an upload.
    static juce::String fileInfoText (const juce::ValueTree& node);
    static juce::String dateText (const juce::Time& localTime);

    void saveState();
    bool restoreState();

    void actionListenerCallback (const juce::String& message) override;
    void buttonClicked (juce::Button*) override;
    void resized() override;
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics&) override;

    // Play position of the loaded files, 0.0 to 1.0 (the standalone transport stops at 1).
    float playhead = 0.0f;

    juce::TextButton uploadFromDawButton;
    juce::Label uploadStatusLabel;
    juce::ToggleButton syncToggle;
    FileTreeComp treeComp;
    juce::Label serverFilesLabel;
    juce::Label storageLabel;
    juce::Label uploadProgressLabel;
    juce::Label fileInfoLabel;
    juce::TextButton clearButton;
    PlayheadComp playheadComp;
    LocalFileBrowserComp localBrowser;

private:
    rkw::CFSMgr* fileStore() const;
    void clearChannelsHolding (const juce::String& path);
    void setChannelEntry (int index, const juce::String& path);
    void updateRelativeLengths();
    void updateDuration();
    void updatePlaybackStart();
    void updateUploadFromDaw();
    void updateUploadCounter();
    void updateStorageLabel();
    void updateFileInfo();
    void updatePlayPosition();
    void clearOnDisconnect();
    void setPlayheadPosition (float position);
    void setLoopRange (float start, float end);
    void pressUploadFromDaw();
    juce::Colour colourForFile (const juce::String& path);
    juce::int64 durationOf (const juce::String& path) const;
    int hostInputs() const;

    rkw::Session& session;
    const bool standalone;
    std::array<std::unique_ptr<ChannelComp>, numChannels> channels;
    std::map<juce::String, juce::Colour> fileColours;
    int colourCount = 0;
    int selectedChannel = 0;
    double durationMs = 0.0;
    bool stateRestored = false;
    bool configPending = false;
    bool loopPending = false;
    juce::String uploadTargetFolder;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SourceComp)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourceComp)
};
