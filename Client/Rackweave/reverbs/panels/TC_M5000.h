#pragma once

#include "BricParam.h"
#include "EquipComp.h"
#include "Indicator.h"
#include "M5000SliderContinuous.h"

#include <memory>
#include <vector>

// The TC_M5000 reverb, driven over MIDI. Each moved knob leaves as one
// parameter message on the panel's 500 ms tick; a program choice writes the
// program's values into the parameters, sends them and then the program
// message. Every value travels as two 7-bit groups. A message the session
// refuses is offered again at a later tick. Message thread only.
class TC_M5000 : public EquipComp
{
public:
    static constexpr int midiTimerId = 10;
    static constexpr int midiIntervalMs = 500;
    static constexpr int numParameters = 24;
    static constexpr int numControls = 23;

    TC_M5000 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~TC_M5000() override;

    void resized() override;
    bool hasOwnPresets() override { return true; }
    void updateMeters() override;
    void timerCallback (int timerId) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    int getParameterValue (const juce::String& name);
    void setParameterValue (const juce::String& name, int value);
    void applyProgram (int itemId);
    void refreshFromParameters();
    void updateDisplay();

    // The program menu is built by one call and answered by another (the
    // item id, 0 when dismissed).
    juce::PopupMenu buildProgramMenu() const;
    void programChosen (int itemId);

    M5000SliderContinuous& getKnob (int control) { return *knobs[(size_t) control]; }
    juce::TextButton& getProgramButton() { return programButton; }
    int getCurrentBank() const { return currentBank; }
    int getCurrentProgram() const { return currentProgram; }
    // Hundreds, tens and units.
    std::vector<int> getDigitFrames() const;
    int getMeterFrame (int index) const { return (index == 0 ? meterA : meterB).getCurrentFrame(); }
    bool isButtonListening() const { return ! listenerPending; }

private:
    bool sendParameter (std::uint16_t parameterNumber, int value);
    bool sendProgram (int programNumber);
    void sendKnobFromParameter (int control);
    void sendChangedKnobs();

    bool listenerPending = true;
    bool programPending = false;
    int pendingProgramNumber = 0;
    const ParameterList& params;
    std::vector<std::unique_ptr<M5000SliderContinuous>> knobs;
    BricParam presetParam;
    juce::TextButton programButton;
    int currentBank = 0;
    int currentProgram = 1;
    Indicator meterA, meterB;
    Indicator digitUnits, digitTens, digitHundreds;

    JUCE_DECLARE_NON_COPYABLE (TC_M5000)
};
