#pragma once

#include "ManageMenuDialog.h"
#include "OneShotTimer.h"
#include "WatchComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

namespace rkw { class Session; class PresetStore; }
class EquipPanelComp;
class MeterPanelComp;

// The EQUIPMENT tab: the toolbar, the chain row of slot frames with a meter
// column before each slot and the output meter after the last, the selected
// slot's unit panel and the watch list. Every edit of the chain goes through
// handleMenuResult, which changes the rack tree, sends the configuration and
// rebuilds the row. Message thread only.
class EquipTab : public juce::Component,
                 public juce::ActionListener,
                 public juce::Button::Listener,
                 public juce::ComboBox::Listener
{
public:
    // Result ids of the tab's menus and buttons.
    enum ResultId
    {
        clearResult = 1,
        removeResult = 2,
        overwriteResult = 3,
        receivedRackResult = 6,
        unitBase = 1000,
        chainBase = 20000,
        factoryPresetBase = 30000,
        userPresetBase = 31000,
        dualMonoBase = 32000,
    };
    // Each menu range holds at most this many ids.
    static constexpr int idsPerRange = 1000;
    static constexpr int noUnit = 200;
    static constexpr int maxSlotsWithAddButton = 8;
    // The server's configurations are taken in once a burst of them is
    // over: when none came for the first time, or the second after the
    // burst's first one, whichever is sooner.
    static constexpr int receivedRackQuietMs = 200;
    static constexpr int receivedRackLatestMs = 1000;

    explicit EquipTab (rkw::Session& session);
    ~EquipTab() override;

    void updateMeters (int timerId);
    void rebuildChainView();
    // True when it wrote the active chain from the live rack.
    bool saveRackState();
    WatchComp& getWatchList() { return watchList; }

    // The dispatcher of every chain edit.
    void handleMenuResult (int resultId, int index);

    // Menu builders; their results go to handleMenuResult.
    void buildInsertMenu (juce::PopupMenu& menu);
    void buildDualMonoMenu (juce::PopupMenu& subMenu);
    void fillChainPresetMenu (juce::PopupMenu& menu);
    juce::PopupMenu buildSlotMenu (int slot);
    juce::PopupMenu buildChainAreaMenu();
    void showSlotMenu (int slot);
    void showChainAreaMenu();

    static void applyAudioState (juce::ValueTree rack, const juce::XmlElement* description);
    void restoreUnitStates (juce::ValueTree rack, const juce::XmlElement* description);
    void writeChainState (juce::XmlElement& target);
    // What "OK" or a dismissal of the "Add / Remove..." form does to parent
    // (the user "RackPresets" or one of its categories; null when it is no
    // longer in the document).
    void applyManageMenuAnswer (const ManageMenuDialog& dialog, juce::XmlElement* parent);
    ManageMenuDialog* getManageMenuDialog() const { return manageDialog.get(); }
    juce::DialogWindow* getManageMenuWindow() const { return manageWindow.getComponent(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void actionListenerCallback (const juce::String& message) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    // Readings for the owner and for tests.
    int getSelectedSlot() const { return selectedSlot; }
    int getNumSlots() const { return (int) slots.size(); }
    EquipPanelComp* getSlot (int i) const { return slots[(size_t) i].get(); }
    MeterPanelComp* getMeter (int i) const { return meters[(size_t) i].get(); }
    int getNumMeters() const { return (int) meters.size(); }
    // A configuration from the server waits for the end of its burst.
    bool isReceivedRackPending() const { return receivedRackTakeIn.isPending(); }
    juce::Rectangle<int> getChainArea() const { return chainArea; }
    int appendIndex() const;
    bool isConnected() const;

    juce::ComboBox chainSelector;
    juce::TextButton bypassAllButton { "Bypass All" };
    juce::TextButton clearButton { "Clear" };
    juce::TextButton chainPresetsButton { "Chain Presets..." };
    juce::TextButton addButton { "+" };
    juce::Label presetCaption;
    juce::Label presetName;
    juce::TextButton saveButton { "Save" };

    static const juce::Colour selectedTextColour;
    static const juce::Colour normalTextColour;

private:
    // Where a menu id's preset element sits: the child indexes from the
    // section's "RackPresets" down, with the tag and name it had when the
    // menu was built. Resolved again when the id comes back, so a document
    // that changed under an open menu yields nothing rather than a
    // dangling element.
    struct PresetPath
    {
        std::vector<int> steps;
        juce::String tag, name;
    };
    using PresetIds = std::map<int, PresetPath>;

    void addChainPresetItems (juce::PopupMenu& menu, PresetIds& ids, int& nextId, int lastId,
                              juce::XmlElement* parent, std::vector<int> path, bool userSide);
    static juce::XmlElement* resolve (juce::XmlElement* root, const PresetPath& path);
    void forgetMenuIds();

    void appendPositionsFromXml (const juce::XmlElement* chainElement);
    void clearChain();
    void removeSlot (int slotIndex);
    void insertUnit (int resultId, int index);
    void insertDualMono (int resultId, int index);
    void insertServerChain (int resultId, int index);
    const juce::XmlElement* loadFactoryChainPreset (int resultId, bool& addTerminal);
    const juce::XmlElement* loadUserChainPreset (int resultId, bool& addTerminal);
    juce::XmlElement* loadRackElement (const juce::String& name, bool& hadChildren);
    void adoptReceivedRack();
    void takeInReceivedRack();
    void showManageMenuDialog (juce::XmlElement* parent, const PresetPath& path);
    void finishManageMenuDialog (const PresetPath& path);
    void confirmOverwritePreset();
    void overwritePreset (const juce::String& name);
    void writeUserPresets();
    void closingSteps (const juce::XmlElement* loaded);
    void reloadChain (const juce::String& name);
    // The active chain's description from the slot panels, unconditionally.
    void writeActiveChain();
    // Whether the live rack was emptied by a lost connection or a restart
    // and the active chain is still to come back from its description.
    bool chainAwaitsReload() const;
    void reloadActiveChain();

    void setCurrentPresetName (const juce::String& name);
    void showCurrentPresetName();
    void applySelectionDisplay();
    void storeSelection();
    juce::XmlElement* userDualMono();
    bool isChainUnitId (int equipId) const;

    rkw::Session& session;
    rkw::PresetStore& presets;
    juce::ValueTree rack;
    int selectedSlot = -1;
    PresetIds factoryPresetIds, userPresetIds;
    std::map<int, std::pair<int, int>> dualMonoIds;
    std::map<juce::String, juce::Image> serverBackgrounds;
    // Held so that the image cache keeps it while the tab lives.
    juce::Image backgroundPicture;
    std::vector<std::unique_ptr<EquipPanelComp>> slots;
    std::vector<std::unique_ptr<MeterPanelComp>> meters;
    juce::Rectangle<int> chainArea;
    WatchComp watchList;
    std::unique_ptr<ManageMenuDialog> manageDialog;
    // The window around manageDialog; it deletes itself when it closes, and
    // the tab closes it when the tab goes first.
    juce::Component::SafePointer<juce::DialogWindow> manageWindow;
    OneShotTimer receivedRackTakeIn { [this] { takeInReceivedRack(); } };
    juce::uint32 receivedBurstStartMs = 0;
    int takenRackVersion = 0;
    // Shared with the alert's answer, which may come while the tab goes.
    std::shared_ptr<bool> removalAlertOpen = std::make_shared<bool> (false);

    JUCE_DECLARE_NON_COPYABLE (EquipTab)
};
