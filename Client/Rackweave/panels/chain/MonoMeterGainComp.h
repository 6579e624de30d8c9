#pragma once

#include "MeterGainComp.h"

// The gain strip of a one-channel unit: one meter, one fader, "I/O Link".
class MonoMeterGainComp : public MeterGainComp
{
public:
    MonoMeterGainComp (int position, rkw::Session& session);

    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
};
