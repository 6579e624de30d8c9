#pragma once

#include "BricM7Sysex.h"
#include "BricM7TimeScales.h"
#include "BricParam.h"
#include "BricSliderContinuous.h"
#include "EquipComp.h"
#include "SliderDiscrete.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The BRIC_M7 reverb, programmed over MIDI. Its knobs and menus edit fields of
// two system-exclusive messages held here, the program dump and the system
// block; a 1500 ms tick hands at most one of them to the session, the system
// block first. An edit stays marked until its message was queued, so edits
// made while the link is down leave once it is back. The input gain alone
// goes out at once as a set-control message. Message thread only.
class BRIC_M7 : public EquipComp
{
public:
    static constexpr int sysexTimerId = 10;
    static constexpr int sysexIntervalMs = 1500;
    static constexpr int numParameters = 23;

    BRIC_M7 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~BRIC_M7() override;

    void resized() override;
    bool hasOwnPresets() override { return true; }
    void timerCallback (int timerId) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    int getParameterValue (const juce::String& name);
    void setParameterValue (const juce::String& name, int value);
    void loadSystemFromParameters();
    void loadProgramFromParameters();
    void selectFactoryProgram (int index);

    // Each menu is built by one call and answered by another (the item id, 0
    // when dismissed), so that both can be driven without a mouse.
    juce::PopupMenu buildProgramMenu() const;
    juce::PopupMenu buildScaleMenu (rkw::BricM7Scale scale) const;
    juce::PopupMenu buildAudioFormatMenu() const;
    void programChosen (int itemId);
    void scaleChosen (rkw::BricM7Scale scale, int itemId);
    void audioFormatChosen (int itemId);

    const rkw::BricM7DumpBytes& getProgramDump() const { return programDump; }
    const rkw::BricM7SystemBytes& getSystemBlock() const { return systemBlock; }
    bool isSystemDirty() const { return systemDirty; }
    bool isProgramDirty() const { return programDirty; }
    bool areButtonsListening() const { return ! listenersPending; }

    // The knob of parameter index 1 to 17, else null.
    BricSliderContinuous* knobFor (int parameterIndex) const;
    juce::Slider& getInputKnob() { return inputKnob; }
    juce::TextButton& getProgramButton() { return programButton; }
    juce::TextButton& getAudioFormatButton() { return audioFormatButton; }
    juce::TextButton& getScaleButton (rkw::BricM7Scale scale);
    const std::vector<std::string>& getScaleTexts (rkw::BricM7Scale scale) const;

private:
    void showMenu (juce::PopupMenu menu, std::function<void (int)> chosen);
    void showStep (juce::TextButton& button, const std::vector<std::string>& texts, int step);
    void sendWhatIsMarked();
    void styleButton (juce::TextButton& button, juce::Colour text);

    bool systemDirty = true;
    bool programDirty = true;
    bool listenersPending = true;
    rkw::BricM7DumpBytes programDump {};
    rkw::BricM7SystemBytes systemBlock {};

    const ParameterList& params;
    SliderDiscrete inputKnob;
    std::vector<std::unique_ptr<BricSliderContinuous>> knobs;   // parameters 1 to 17
    juce::TextButton reverbTimeButton, preDelayButton, delayTimeButton, audioFormatButton, programButton;
    std::vector<std::unique_ptr<BricParam>> hiddenSliders;     // parameters 18 to 22
    std::vector<std::string> reverbTimeTexts, preDelayTexts, delayTimeTexts;
    const std::vector<std::string> audioFormatTexts { "Stereo", "Mono L", "Mono R" };

    JUCE_DECLARE_NON_COPYABLE (BRIC_M7)
};
