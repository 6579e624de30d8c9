#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

#include <array>
#include <vector>

class Indicator;
class LED;
class RGBIndicator;
class SliderDiscrete;

// Two-channel bus compressor with dynamic EQ bands and a distortion stage.
// The Mode selector decides whether the right channel follows the left one
// (modes 0 and 1: the left switches are mirrored onto the right and the right
// controls are locked) or has its own controls (2, and 3 with the Mid/Side
// solo switches). Editing a distortion amount or soloing Mid or Side locks the
// rest of the panel. The distortion modes have no parameter face: the panel
// tells the rack about them directly, and a state load goes out as one
// CONTROLS message that the panel builds itself.
class SSL_BUSPLUS : public EquipComp
{
public:
    SSL_BUSPLUS (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~SSL_BUSPLUS() override;

    void resized() override;
    void updateMeters() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void loadState (const juce::XmlElement* element) override;
    const PanelSheet* getSheet() const override { return &sheet; }

    // Enabled and visible states, mode lamp and distortion labels, from the
    // controls' current values.
    void refreshUI();

    // Control indices of the unit's parameter list.
    enum Control
    {
        lowThdL = 0, feedbackL = 3, fourKModeL = 4, postDeqL = 8, fineL = 9, gSeriesL = 13, lfDeqL = 15,
        hfDeqL = 17, ch1In = 18, midSolo = 19, hfBandL = 20, hfFastL = 21, hfFastAutoL = 22, lfFastL = 23,
        lfFastAutoL = 24, mode = 25, ch2In = 26, sideSolo = 27, hfBandR = 28, hfFastR = 29, hfFastAutoR = 30,
        lfFastR = 31, lfFastAutoR = 32, lfDeqR = 34, hfDeqR = 36, gSeriesR = 39, postDeqR = 41, fineR = 42,
        fourKModeR = 44, feedbackR = 47, lowThdR = 48, distL = 51, distR = 52, distModeL = 53, distModeR = 54
    };
    static constexpr int numBoundControls = 53;

    enum PushButton
    {
        modeButton,
        distModeLButton,
        distMinusLButton,
        distPlusLButton,
        distModeRButton,
        distMinusRButton,
        distPlusRButton,
        numPushButtons
    };

    juce::Component& getControl (int control) const { return sheet.component ((size_t) control); }
    juce::Button& getSwitch (int control) const { return sheet.get<juce::Button> ((size_t) control); }
    SliderDiscrete& getSelector (int control) const;
    juce::ImageButton& getPushButton (PushButton which) { return pushButtons[(size_t) which]; }
    juce::Label& getDistLabel (bool right) { return right ? rightDistLabel : leftDistLabel; }
    RGBIndicator& getColourLamp (int lamp) const;   // 0 to 3
    Indicator& getMeter (bool right) const;
    LED& getModeLamp() const;

    // The members of each group, in group order.
    const std::vector<juce::Component*>& getLeftGroup() const { return leftGroup; }
    const std::vector<juce::Component*>& getRightGroup() const { return rightGroup; }
    const std::vector<juce::Component*>& getControlGroup() const { return controlGroup; }
    const std::vector<juce::Component*>& getSoloGroup() const { return soloGroup; }

private:
    PanelSheet sheet;
    std::array<juce::ImageButton, numPushButtons> pushButtons;
    juce::Label leftDistLabel;
    juce::Label rightDistLabel;
    std::vector<juce::Component*> controlGroup, leftGroup, rightGroup, soloGroup;
    std::vector<juce::Button*> listenedButtons;

    void enableAllInputs();
    void enableLeftChan (bool on);
    void enableRightChan (bool on);
    void enableControl();
    void enableMidSide (bool on);
    void showDistValues();

    bool isOn (int control) const { return getSwitch (control).getToggleState(); }
    bool isLinked() const;
    juce::Component* groupMember (int item);
    void turnOn (int control);
    void stepDist (int control, bool up);
};
