#pragma once

#include "ButtonLink.h"
#include "SliderLink.h"
#include "TitleComp.h"

#include <limits>
#include <vector>

// The title strip of a slot whose left and right side are two different
// units. "Left" and "Right" bring either unit's panel to the front (the preset
// controls, preview bar and time bank follow the front unit); in link mode
// Absolute or Relative the units' matching controls move together, paired
// index by index from their link lists.
//
// A moved control's partner takes the new value within its own range and
// steps, and its actual value comes back once to the moved control (so in
// Relative mode the moved control is pulled back when the partner reaches the
// end of its range). The exchange ends there: two units whose controls snap
// differently would otherwise trade values without end.
class DualTitleComp : public TitleComp
{
public:
    static constexpr int sideButtonsGroupId = 0x524B4C52;

    DualTitleComp (int slotIndex, rkw::Session& session, std::shared_ptr<rkw::Equip> leftUnit,
                   std::shared_ptr<rkw::Equip> rightUnit, bool isChain);
    ~DualTitleComp() override;

    void updateMeters() override;
    void saveState (juce::XmlElement& parent) override;
    void loadState (const juce::XmlElement* element) override;
    void aboutToBeRemoved() override;

    void resized() override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

    int getLinkMode() const { return linkMode; }
    EquipComp* getLeftPanel() const { return leftPanel.get(); }
    EquipComp* getRightPanel() const { return rightPanel.get(); }
    const std::vector<SliderLink>& getSliderPairs() const { return sliderPairs; }
    const std::vector<ButtonLink>& getButtonPairs() const { return buttonPairs; }

    juce::TextButton leftButton { "Left" };
    juce::TextButton rightButton { "Right" };

private:
    // The notification a pair waits for: its partner taking the moved value,
    // or the moved control taking the partner's value back.
    struct Exchange
    {
        juce::Slider* awaited = nullptr;
        // The value the awaited control was given: a notification of another
        // value is a move of the user's, not the echo.
        double awaitedValue = 0.0;
        bool isEchoBack = false;
        // The values the pair last settled on or was given: a parameter
        // attachment that hands a control back its own value, rounded
        // through the parameter, starts no new exchange.
        double lastA = std::numeric_limits<double>::quiet_NaN();
        double lastB = std::numeric_limits<double>::quiet_NaN();
    };

    bool isLinked() const { return linkMode == EquipComp::linkAbsolute || linkMode == EquipComp::linkRelative; }
    void bringToFront (const std::shared_ptr<EquipComp>& panel);
    // Sets target with asynchronous notification; true when its value changed.
    static bool setAsync (juce::Slider& target, double value);
    void followSlider (size_t pair, juce::Slider* moved);

    int linkMode = EquipComp::linkAbsolute;
    std::vector<SliderLink> sliderPairs;
    std::vector<ButtonLink> buttonPairs;
    std::vector<Exchange> exchanges;
    std::shared_ptr<EquipComp> leftPanel;
    std::shared_ptr<EquipComp> rightPanel;
    std::shared_ptr<rkw::Equip> leftUnit, rightUnit;
};
