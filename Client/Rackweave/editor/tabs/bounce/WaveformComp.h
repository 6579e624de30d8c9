#pragma once

#include "PeakData.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The BOUNCE tab's preview of the selected result, drawn from the peak data
// the server sent for it: channel 1 above channel 2, or one channel over the
// whole height.
class WaveformComp : public juce::Component
{
public:
    void setPeaks (rkw::PeakData data);
    // Safe from any thread: the repaint takes the message manager's lock.
    void clear();
    bool hasPeaks() const { return peaks.getNumChannels() > 0; }
    const rkw::PeakData& getPeaks() const { return peaks; }

    void paint (juce::Graphics& g) override;
    void enablementChanged() override;

    // The areas the channels are drawn into for a view of the given size.
    static std::vector<juce::Rectangle<int>> channelAreas (int width, int height, int numChannels);

    static constexpr juce::uint32 waveColour = 0xffe56728;

private:
    rkw::PeakData peaks;
};
