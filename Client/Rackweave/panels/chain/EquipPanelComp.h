#pragma once

#include "TitleComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// One chain slot in the chain view: the unit's thumbnail, maker and name and a
// "Bypass" button that takes the slot out of the audio path. It owns the
// slot's title strip, which the equipment tab shows while the slot is
// selected, and greys itself out while the slot runs on the analog path.
// Message thread only.
class EquipPanelComp : public juce::Component,
                       public juce::MultiTimer,
                       public juce::Button::Listener
{
public:
    enum TimerId { sendTimer = 1 };

    ~EquipPanelComp() override;

    virtual int getEquipId() const = 0;
    virtual int getRightEquipId() const = 0;

    void updateAnalogState();
    void buttonClicked (juce::Button* button) override;
    void timerCallback (int timerId) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The thumbnail of a model from the thumbnails folder; null when the file
    // is missing or the code is not a plain model code (A-Z, 0-9, "_", at
    // most 32 characters), which never becomes part of a path.
    static juce::Image loadThumbnail (const juce::String& modelCode);
    static bool isPlainModelCode (const juce::String& modelCode);

    int getSlotIndex() const { return slotIndex; }
    bool isChainUnit() const { return isChain; }
    const juce::Image& getThumbnail() const { return thumbnail; }
    std::shared_ptr<TitleComp> getTitleStrip() const { return titleStrip; }
    // Where paint draws the thumbnail.
    juce::Rectangle<int> thumbnailArea() const;

    // Set and read by the equipment tab for the selected slot.
    bool selected = false;

    juce::Label nameLabel;
    juce::Label makerLabel;
    juce::TextButton bypassButton { "Bypass" };

protected:
    EquipPanelComp (int slotIndex, rkw::Session& session);

    // Names, thumbnail and the chain rule for the slot's (left) unit; a unit
    // the session does not know shows "unknown unit" and no "Bypass".
    void describeUnit (const std::shared_ptr<rkw::Equip>& unit, const juce::String& name);
    juce::ValueTree slotPosition (int index) const;

    rkw::Session& session;
    juce::ValueTree rack;
    const int slotIndex;
    bool isChain = false;
    juce::Image thumbnail;
    std::shared_ptr<TitleComp> titleStrip;

private:
    bool isAnalog (int index) const;

    JUCE_DECLARE_NON_COPYABLE (EquipPanelComp)
};
