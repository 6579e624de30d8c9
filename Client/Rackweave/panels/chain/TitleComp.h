#pragma once

#include "EquipComp.h"
#include "MeterGainComp.h"
#include "Session.h"
#include "ShowingWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The frame around the panel of the selected chain slot: unit name, L/R link,
// mid/side, device presets and preview progress along the top; converter, the
// slot's Mix and the time bank along the bottom; the input and output gain
// strips at the edges and the unit's panel in the middle. It writes the slot's
// link, mid/side and mix into the rack tree and sends the slot's audio link.
//
// When the factory has no panel for a unit the strip shows the unit's name and
// "panel unavailable" instead; presets, meters, links, state and removal then
// do nothing. Message thread only.
class TitleComp : public juce::Component,
                  public juce::MultiTimer,
                  public juce::ComboBox::Listener,
                  public juce::Button::Listener,
                  public juce::Label::Listener,
                  public juce::Slider::Listener
{
protected:
    rkw::Session& session;
    juce::ValueTree rack;
    const bool isChain;
    const int slotIndex;
    int inputPosition = 0;
    int outputPosition = 0;
    double previewProgress = 0.0;

public:
    enum TimerId { statusTimer = 0, mixTimer = 1 };
    static constexpr int statusIntervalMs = 100;
    static constexpr int mixSendDelayMs = 100;
    static constexpr int firstFactoryPresetId = 1001;
    static constexpr int firstUserPresetId = 2001;
    // A preview value of this many reads as a full bar.
    static constexpr float fullPreview = 45000.0f;
    // A time bank without limit.
    static constexpr int unlimitedTimeBank = 500000;

    ~TitleComp() override;

    virtual void updateMeters() = 0;
    virtual void saveState (juce::XmlElement& parent) = 0;
    virtual void loadState (const juce::XmlElement* element) = 0;
    virtual void aboutToBeRemoved() = 0;

    // The panel of a unit, or nothing; RND_SUM also keeps the two boxes.
    static std::unique_ptr<EquipComp> createEquipComp (rkw::Session& session, std::shared_ptr<rkw::Equip> equip,
                                                       juce::ComboBox* linkBox, juce::ComboBox* midSideBox);

    void fillPresetBox();

    void resized() override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label*) override {}
    void editorHidden (juce::Label* label, juce::TextEditor& editor) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void timerCallback (int timerId) override;

    int getSlotIndex() const { return slotIndex; }
    int getInputPosition() const { return inputPosition; }
    int getOutputPosition() const { return outputPosition; }
    bool isChainUnit() const { return isChain; }
    double getPreviewProgress() const { return previewProgress; }
    EquipComp* getCurrentPanel() const { return currentPanel.get(); }
    MeterGainComp* getLeftGain() const { return leftGain.get(); }
    MeterGainComp* getRightGain() const { return rightGain.get(); }
    bool showsPlaceholder() const { return placeholderLabel.isVisible(); }

    juce::ProgressBar previewBar { previewProgress };
    juce::Label titleLabel;
    juce::Label linkLabel;
    juce::ComboBox linkBox;
    juce::Label midSideLabel;
    juce::ComboBox midSideBox;
    juce::Label converterLabel;
    juce::Slider mixSlider;
    juce::Label mixLabel;
    juce::Label timeBankLabel;
    juce::ComboBox presetBox;
    juce::TextButton plusButton { "+" };
    juce::TextButton minusButton { "-" };
    juce::Label presetNameLabel;
    juce::Label placeholderLabel;

protected:
    TitleComp (int slotIndex, rkw::Session& session, bool isChain);

    juce::ValueTree slotPosition() const;
    void setPresetControlsVisible (bool visible);
    // Shown in place of a panel the factory could not build for unit.
    void showPlaceholder (const std::shared_ptr<rkw::Equip>& unit);
    // (x, y) that centres a panel of the given size in the strip.
    juce::Point<int> panelOrigin (int panelWidth, int panelHeight) const;
    static juce::String nameWithoutUnitNumber (const juce::String& longName);

    std::unique_ptr<MeterGainComp> leftGain;
    std::unique_ptr<MeterGainComp> rightGain;
    std::shared_ptr<EquipComp> currentPanel;
    // The unit the preview and time bank come from while no panel stands.
    std::shared_ptr<rkw::Equip> statusUnit;

private:
    std::shared_ptr<rkw::Equip> unitForStatus() const;

    // The preview and time bank follow the unit only while the strip shows.
    ShowingWatch statusTimerWhileShowing { *this, *this, statusTimer, statusIntervalMs };

    JUCE_DECLARE_NON_COPYABLE (TitleComp)
};
