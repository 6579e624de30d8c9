#pragma once

#include "PanelSheet.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace rkw
{
class Session;
}

// The limiter's CLIPPER page: the clipper switch, its mix (also shown as a
// time, or "CLIP ONLY"), its trim and the saturation and hard-clip choices.
class ClipperTab : public juce::Component, public juce::Button::Listener, public juce::Slider::Listener
{
public:
    using ParameterList = PanelSheet::ParameterList;

    ClipperTab (rkw::Session& session, const ParameterList& params);
    ~ClipperTab() override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

    // The readout of a Mix value; empty outside the list.
    juce::String mixText (double value) const;

    juce::Button& clipperButton() const;
    juce::Slider& mixKnob() const;
    juce::Slider& trimKnob() const;
    juce::Button& saturationButton() const;
    juce::Button& hardClipButton() const;
    juce::Label& mixValueLabel() { return mixValue; }
    juce::Label& mixNameLabel() { return mixName; }
    juce::Label& trimNameLabel() { return trimName; }
    const PanelSheet& getSheet() const { return sheet; }

private:
    void updateEnabledStates();

    juce::StringArray mixTimes;
    PanelSheet sheet;
    juce::Label mixName;
    juce::Label mixValue;
    juce::Label trimName;

    JUCE_DECLARE_NON_COPYABLE (ClipperTab)
};
