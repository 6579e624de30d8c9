#pragma once

#include "MeterGainComp.h"

// The gain strip of a two-channel unit and of either side of a dual slot.
class StereoMeterGainComp : public MeterGainComp
{
public:
    StereoMeterGainComp (int position, rkw::Session& session, bool isChain);

    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
};
