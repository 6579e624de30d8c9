#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

// A tape machine remote: Wind, Rec/Play and Stop mirror the
// machine state the server reports, two reels turn while it runs, and the
// labels show the tape position, the auto-rewind point and what is left.
class TELE_M15 : public EquipComp
{
public:
    TELE_M15 (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, const ParameterList& params);
    ~TELE_M15() override;

    void resized() override;
    void updateMeters() override;
    void timerCallback (int timerId) override;
    // The transport belongs to the machine: presets and restored state leave it alone.
    void loadState (const juce::XmlElement*) override {}
    const PanelSheet* getSheet() const override { return &sheet; }

    static constexpr int reelTimer = 2;
    static constexpr int reelTickMs = 45;

    int getRewindPoint() const { return rewindPoint; }
    juce::Label& getRewindLabel() { return rewindLabel; }
    juce::Label& getPositionLabel() { return positionLabel; }
    juce::Label& getMessageLabel() { return messageLabel; }

    // t seconds as hh:mm:ss, the parts truncated.
    static juce::String clockText (int seconds);

private:
    int rewindPoint = 0;
    int lastState = -1;
    juce::Label rewindLabel, positionLabel, messageLabel;
    float leftReel = 0.0f;
    float rightReel = 0.5f;
    PanelSheet sheet;
    juce::Typeface::Ptr sevenSegment;

    void setButtons (bool wind, bool recPlay, bool stop);
    void setEnabled3 (bool wind, bool recPlay, bool stop);
};
