#pragma once

#include "BounceEntry.h"
#include "BounceRowMenu.h"
#include "FileSetListModel.h"
#include "WaveformComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace rkw
{
class CFSMgr;
class Session;
}

// The BOUNCE tab: the options of an offline render of a source through the
// rack on the server, its start and cancel, the server's results with their
// download (automatic once a bounce completes) and a waveform preview.
// Everything it shows comes from the session's fields, the file store's
// tree and the settings, read in update (every 250 ms, whatever tab shows).
//
// The file tree is shared with the "Session" thread, which merges the
// server's changes under the file store's lock: every read of it here
// (refresh, rebuild, painting, menus) holds that lock, and the tree
// listener callbacks, which run on the changing thread, only set flags.
class BounceComp : public juce::Component,
                   public juce::Button::Listener,
                   public juce::ComboBox::Listener,
                   public juce::Label::Listener,
                   public juce::ListBoxModel,
                   public juce::ValueTree::Listener
{
public:
    explicit BounceComp (rkw::Session& session);
    ~BounceComp() override;

    // The 250 ms refresh.
    void update();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void labelTextChanged (juce::Label* label) override;
    void editorShown (juce::Label* label, juce::TextEditor& editor) override;

    // The bounce result list.
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;

    void rebuildBounceList();
    void rebuildFileSetList();
    void startRename (int row);
    void commitRename();
    void closeRenameEditor();
    void handleFileMenuResult (int row, const juce::String& path, int result);
    void handleFolderMenuResult (int row, const juce::String& path, int result);
    void handleMultiMenuResult (const juce::StringArray& paths, int result);
    void startBounce();
    // What a right-click on the row would offer, given the selection now.
    BounceRowMenu rowMenuFor (int row) const;

    // The pieces a test or the tour looks at.
    juce::TextButton& getBounceButton() { return bounceButton; }
    juce::ComboBox& getSourceBox() { return sourceBox; }
    juce::ComboBox& getExtensionBox() { return extensionBox; }
    juce::ListBox& getBounceList() { return bounceList; }
    juce::Label& getDownloadFolderField() { return downloadDirField; }
    juce::ListBox& getFileSetList() { return fileSetList; }
    WaveformComp& getWaveform() { return waveform; }
    juce::TextEditor* getRenameEditor() { return renameEditor.get(); }
    juce::String getStatusText() const { return statusLine.getText(); }
    juce::String getProgressText() const { return progressLine.isVisible() ? progressLine.getText() : juce::String(); }
    juce::String getDurationText() const { return durationValue.getText(); }
    juce::String getCostText() const { return costValue.getText(); }
    const std::vector<BounceEntry>& getBounceEntries() const { return bounceEntries; }
    const std::vector<juce::ValueTree>& getSourceFiles() const { return fileSetModel.files; }
    bool isBounceRunning() const { return bounceRunning; }
    // When the first Cancel of the running bounce went out (milliseconds
    // since the epoch), 0 while no Cancel waits for the bounce to end.
    juce::int64 getCancelSentMs() const { return cancelSentMs; }

    static constexpr const char* loadedFilesItem = "Loaded file(s)";

private:
    const juce::CriticalSection& treeLock() const;
    // The distinct server paths loaded in the playback channels, channel order.
    juce::StringArray loadedFiles() const;
    void loadOptions();
    void setBounceRunning (bool running);
    void updateSourceItems (const juce::ValueTree& tree);
    void followLoadedFiles();
    void updateEstimate();
    void autoDownload();
    void queueAutoDownload (const juce::String& path);
    void followBouncesFolder (const juce::ValueTree& tree);
    void showStatus (const juce::String& text);
    void pressBounce();
    int extensionId() const;
    juce::int64 sourceDurationMs() const;
    int reservationHorizonSeconds() const;
    void chooseDownloadFolder();
    void showRowMenu (int row);
    bool isEntryBusy (const BounceEntry& entry) const;
    bool folderHasBusyChild (const BounceEntry& entry) const;
    juce::File localTarget (const juce::String& name) const;
    // The row's entry when it still shows clickedPath as a file (or folder)
    // and an item was chosen; null otherwise.
    const BounceEntry* menuEntry (int row, const juce::String& clickedPath, int result, bool folder) const;
    juce::String nameOf (const BounceEntry& entry) const;
    // False, with an alert, while no server is connected to transfer with.
    bool connectedFor (const juce::String& what);
    // Asks with Cancel beside action; runs then on action while the tab lives.
    void confirmThen (const juce::String& title, const juce::String& question, const juce::String& action,
                      std::function<void()> then);

    rkw::Session& session;
    rkw::CFSMgr* files;   // null when the session runs without a file store
    juce::CriticalSection noTreeLock;

    // Options.
    juce::Label fileTypeLabel, sampleRateLabel, bitDepthLabel, formatLabel, extensionLabel;
    juce::TextButton wavButton, aifButton, monoButton, stereoButton;
    juce::ComboBox sampleRateBox, bitDepthBox, extensionBox;

    // Source and start.
    juce::Label sourceLabel;
    juce::ComboBox sourceBox;
    FileSetListModel fileSetModel;
    juce::ListBox fileSetList;
    juce::Label durationLabel, durationValue, costLabel, costValue;
    juce::TextButton bounceButton;
    juce::Label statusLine;

    // Results.
    juce::Label bounceFilesLabel;
    juce::ListBox bounceList;
    juce::Label progressLine;
    WaveformComp waveform;
    juce::Label downloadDirLabel, downloadDirField;
    juce::TextButton chooseDirButton;
    juce::ToggleButton autoDownloadToggle;
    std::unique_ptr<juce::FileChooser> chooser;

    bool bounceRunning = false;
    juce::int64 cancelSentMs = 0;
    int statusHoldTicks = 0;
    juce::int64 bounceStartMs = 0;
    std::set<juce::String> autoDownloaded;
    bool waitingForComplete = false;
    // The bounce list changed since the automatic download last looked at it.
    bool entriesUnseen = true;
    int completeCountAtStart = 0;
    juce::String lastSourceText;
    juce::String lastLoadedFiles;

    std::vector<BounceEntry> bounceEntries;
    juce::ValueTree bouncesFolder;
    std::atomic<bool> needRebuild { false };
    std::atomic<bool> needRepaintList { false };
    juce::String selectedPath;

    std::unique_ptr<juce::TextEditor> renameEditor;
    juce::String renamePath;
    juce::String renameOldName;
    bool renameFinished = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BounceComp)
};
