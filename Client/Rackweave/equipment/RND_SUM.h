#pragma once

#include "EquipComp.h"
#include "PanelSheet.h"

#include <array>

// A summing mixer: sixteen channels of Level and Pan.
// Each channel shows the name of the file that plays into it; two adjacent
// channels carrying the same file are a stereo pair, so their Level knobs are
// linked and their Pan knobs sent to the two sides.
class RND_SUM : public EquipComp
{
public:
    RND_SUM (rkw::Session& session, std::shared_ptr<rkw::Equip> equip, juce::ComboBox* linkBox,
             juce::ComboBox* midSideBox, const ParameterList& params);
    ~RND_SUM() override;

    void resized() override;
    void timerCallback (int timerId) override;
    const PanelSheet* getSheet() const override { return &sheet; }

    static constexpr int numChannels = 16;
    static constexpr int namesTimer = 1;
    static constexpr int namesPeriodMs = 750;

    juce::Label& getNameLabel (int channel) { return labels[(size_t) channel]; }
    juce::Slider& getLevel (int channel) const;
    juce::Slider& getPan (int channel) const;

    // What a channel's label shows of a file name: the part after the last "/"
    // (the whole name when that part is empty), cut to ten characters and "...".
    static juce::String displayText (const juce::String& name);

private:
    juce::ComboBox* linkBox;
    juce::ComboBox* midSideBox;
    PanelSheet sheet;
    std::array<juce::Label, numChannels> labels;
    std::array<juce::String, numChannels> names;

    void refreshNames();
};
