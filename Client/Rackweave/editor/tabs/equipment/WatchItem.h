#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace rkw { class Equip; }

// One favourite of the watch list: the unit's name, its availability as a
// coloured text and its thumbnail. It takes no mouse clicks, so every press
// on it reaches the list.
class WatchItem : public juce::Component
{
public:
    WatchItem (std::shared_ptr<rkw::Equip> unit, const juce::String& name, juce::ValueTree rack);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The message that asks the equipment tab to append the tile's unit.
    juce::String getAppendMessage() const;

    // The thumbnail of a model: none for an empty code or one with anything
    // but letters, digits, "_" and "-", which could leave the thumbnails folder.
    static juce::File thumbnailFile (const juce::String& modelCode);
    static bool canBeAdded (const juce::String& statusText);

    juce::Label nameLabel, statusLabel;
    juce::Image thumbnail;
    juce::ValueTree rack;
    std::shared_ptr<rkw::Equip> unit;
    // The server chain whose first unit this is, for a chain favourite.
    int chainIndex = 0;
};
