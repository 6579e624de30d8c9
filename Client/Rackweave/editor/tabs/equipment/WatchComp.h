#pragma once

#include "WatchItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

namespace rkw { class Session; class Equip; class Chain; }

// The watch list of favourite units at the foot of the EQUIPMENT tab. The
// favourites are kept per rack server in the user settings; the tiles exist
// while the session is connected. It asks the equipment tab to append a unit
// by broadcasting "append equip N" or "append chain N". Message thread only.
class WatchComp : public juce::Component,
                  public juce::ActionBroadcaster,
                  public juce::ActionListener,
                  public juce::Button::Listener
{
public:
    using EquipMap = std::map<int, std::shared_ptr<rkw::Equip>>;
    using ChainMap = std::map<int, std::shared_ptr<rkw::Chain>>;

    static constexpr int unitBase = 1000;
    static constexpr int chainBase = 20000;
    static constexpr int maxTilesWithAddButton = 8;
    enum ContextResult { removeFavorite = 1, addToChain = 2 };

    explicit WatchComp (rkw::Session& session);
    ~WatchComp() override;

    // Every 250 ms from the editor: the tiles' status texts and colours.
    void refreshStatus (rkw::Session& session);
    void loadWatchList();
    void showAddMenu();

    void actionListenerCallback (const juce::String& message) override;
    void buttonClicked (juce::Button* button) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void resized() override;

    // The "+" menu over copies of the session's list and maps.
    juce::PopupMenu buildAddMenu() const;
    // The menus' answers, as their asynchronous callbacks give them.
    void handleAddResult (int result, const EquipMap& equipment, const ChainMap& chains);
    void handleContextResult (int result, int equipId);
    // The context menu of the tile under a point; empty when there is none.
    juce::PopupMenu buildContextMenu (juce::Point<int> position, int& equipId) const;

    const std::vector<std::unique_ptr<WatchItem>>& getTiles() const { return rows; }
    juce::TextButton& getAddButton() { return addButton; }

    // The index of the server chain whose first row's left unit is equipId; 0 when none is.
    static int chainIndexOf (const ChainMap& chains, int equipId);

private:
    void appendTile (std::shared_ptr<rkw::Equip> unit, const juce::String& name);
    WatchItem* tileAt (juce::Point<int> position) const;

    std::vector<std::unique_ptr<WatchItem>> rows;
    rkw::Session& session;
    juce::ValueTree rack;
    juce::TextButton addButton { "+" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WatchComp)
};
